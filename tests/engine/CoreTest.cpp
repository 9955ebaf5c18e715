/*
 * Checks the intrusive reference counting of Ref on Object and the conventions of Matrix4. Copies
 * add a reference, moves transfer it, and the object is deleted when the count falls to zero.
 * Matrices act on column vectors, keep the translation in column 3 and compose right to left.
 * Rotations are right-handed, a singular matrix inverts to identity, and perspective maps the near
 * and far planes to NDC depth -1 and 1.
 */
#include "core/Matrix4.h"
#include "core/Object.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;

namespace {

struct Tracked : Object {
    explicit Tracked(int* d) : deaths(d) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

TEST(Ref, CountsReferencesAndDeletesAtZero)
{
    int deaths = 0;
    Tracked* raw = new Tracked(&deaths);
    // Objects start at zero references; the first Ref to adopt the raw pointer takes the count to
    // 1.
    EXPECT_EQ(raw->refCount(), 0);
    {
        Ref<Tracked> a(raw);
        EXPECT_EQ(raw->refCount(), 1);
        Ref<Object> b = a; // up-cast copy adds a reference
        EXPECT_EQ(raw->refCount(), 2);
        Ref<Tracked> c = std::move(a); // a move transfers it
        EXPECT_FALSE(a);
        EXPECT_EQ(raw->refCount(), 2);
        b.reset();
        EXPECT_EQ(raw->refCount(), 1);
        EXPECT_EQ(deaths, 0);
        // Casting a temporary Ref<Object> back to Tracked returns the same object.
        EXPECT_EQ(dynamicRefCast<Tracked>(Ref<Object>(c)).get(), raw);
    }
    // c held the last reference, so leaving the scope deletes the object exactly once.
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, SelfAssignmentKeepsTheObject)
{
    int deaths = 0;
    Ref<Tracked> a(new Tracked(&deaths));
    // Assigning a Ref to itself, and then assigning it its own raw pointer, both leave the count
    // at 1 with the object alive.
    a = a;
    EXPECT_EQ(a->refCount(), 1);
    a = a.get();
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(deaths, 0);
}

// Compares all 16 stored floats in storage order, reporting the index of each one that differs.
void expectNear(const Matrix4& a, const Matrix4& b, float eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

TEST(Matrix4, ColumnVectorsWithTranslationInFourthColumn)
{
    Matrix4 t = Matrix4::translation({1, 2, 3});
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(2, 3), 3.0f);
    Vector3 p = t.transformPoint({1, 1, 1});
    EXPECT_EQ(p, Vector3(2, 3, 4));
    EXPECT_EQ(t.transformVector({1, 1, 1}), Vector3(1, 1, 1));
    // Right to left: scale first, then translate.
    Vector3 q = (t * Matrix4::scaling({2, 2, 2})).transformPoint({1, 0, 0});
    EXPECT_EQ(q, Vector3(3, 2, 3));
}

TEST(Matrix4, RotationsAreRightHanded)
{
    // A quarter turn about each axis carries the next axis forward: z takes x to y, x takes y to
    // z, y takes z to x.
    const float h = 1.5707963f;
    Vector3 x = Matrix4::rotationZ(h).transformVector({1, 0, 0});
    EXPECT_NEAR(x.y, 1.0f, 1e-6f);
    Vector3 y = Matrix4::rotationX(h).transformVector({0, 1, 0});
    EXPECT_NEAR(y.z, 1.0f, 1e-6f);
    Vector3 z = Matrix4::rotationY(h).transformVector({0, 0, 1});
    EXPECT_NEAR(z.x, 1.0f, 1e-6f);
}

TEST(Matrix4, InversesUndoTheTransform)
{
    Matrix4 m = Matrix4::translation({4, -2, 7}) * Matrix4::rotationY(0.7f) * Matrix4::rotationX(-0.3f);
    expectNear(m * m.inverse(), Matrix4());
    // m has only rotations and a translation, so rigidInverse must match the general inverse; s
    // adds scaling, so only inverse is checked for it.
    expectNear(m.rigidInverse(), m.inverse());
    Matrix4 s = Matrix4::scaling({2, 0.5f, 4}) * m;
    expectNear(s.inverse() * s, Matrix4());
    EXPECT_EQ(Matrix4::scaling({0, 1, 1}).inverse(), Matrix4()); // singular → identity
}

TEST(Matrix4, PerspectiveMapsNearAndFarToTheDepthRange)
{
    Matrix4 p = Matrix4::perspective(90.0f, 2.0f, 1.0f, 10.0f);
    // Gives NDC depth for a point on the view axis at eye-space z: row 2 yields clip z and row 3
    // yields clip w.
    auto ndcZ = [&](float z) {
        float cz = p(2, 2) * z + p(2, 3);
        float cw = p(3, 2) * z;
        return cz / cw;
    };
    EXPECT_NEAR(ndcZ(-1.0f), -1.0f, 1e-6f);
    EXPECT_NEAR(ndcZ(-10.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(p(1, 1), 1.0f, 1e-6f); // fov 90°: cot(45°)
    // p(0,0) is p(1,1) divided by aspect 2.
    EXPECT_NEAR(p(0, 0), 0.5f, 1e-6f);
    // 0.5235988 is 30°, half the 60° field; the frustum's half-height is near × tan(30°) and its
    // half-width is that times aspect 1.5.
    expectNear(Matrix4::perspective(60.0f, 1.5f, 0.5f, 64.0f),
               Matrix4::frustum(-0.5f * std::tan(0.5235988f) * 1.5f, 0.5f * std::tan(0.5235988f) * 1.5f,
                                -0.5f * std::tan(0.5235988f), 0.5f * std::tan(0.5235988f), 0.5f, 64.0f));
}

} // namespace
