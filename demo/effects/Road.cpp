/*
 * Turns a string of turtle commands into a flat ribbon mesh. l, r, u and d move one step; 'C' with
 * two directions moves diagonally, 'c' with two directions turns a quarter circle, and 'm' repeats
 * the last move. The turtle lays a cross-section after each move and holds the newest few back so
 * a corner can still mitre them. It writes each section as a left and a right vertex. Road sizes
 * the buffer, maps it and draws the vertices as a quad strip.
 */
#include "effects/Road.h"

#include "effects/GeometryBuffers.h"

#include <cmath>

namespace orvo {

namespace {

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float distance(Vec2 a, Vec2 b)
{
    Vec2 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Unit vector along (x, y); false when it has no length.
bool tryNormalize(float x, float y, Vec2& out)
{
    float len = std::sqrt(x * x + y * y);
    // Also rejects NaN and infinite lengths, so callers keep their previous vector.
    if (!(len > 0.0f) || !std::isfinite(len))
        return false;
    out = {x / len, y / len};
    return true;
}

bool isDirection(char c)
{
    return c == 'l' || c == 'r' || c == 'u' || c == 'd';
}

Vec2 direction(char c, float s)
{
    switch (c) {
    case 'l': return {-s, 0.0f};
    case 'r': return {s, 0.0f};
    case 'u': return {0.0f, s};
    case 'd': return {0.0f, -s};
    default: return {};
    }
}

// The intersection of the line through a and b with the line through c
// and d, in slope-intercept form with slope 1e10 for a vertical line.
// False for parallel lines.
bool intersect(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2& out)
{
    auto slope = [](Vec2 p, Vec2 q) {
        double dx = double(q.x) - double(p.x);
        return dx == 0.0 ? 1e10 : (double(q.y) - double(p.y)) / dx;
    };
    double k1 = slope(a, b), k2 = slope(c, d);
    // Equal slopes, including two vertical lines, have no single crossing.
    if (k1 == k2)
        return false;
    double c1 = double(a.y) - k1 * double(a.x);
    double c2 = double(c.y) - k2 * double(c.x);
    double x = (c2 - c1) / (k1 - k2);
    // y from the flatter line: the stand-in slope of a vertical one would
    // magnify the error in x.
    double y = std::fabs(k1) <= std::fabs(k2) ? k1 * x + c1 : k2 * x + c2;
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// One cross-section of the ribbon: its two edge points and their texture coordinates. u is 0 on
// the left edge and 1 on the right, and v is the distance walked.
struct Section {
    Vec2 left, right;
    float uLeft = 0.0f, vLeft = 0.0f, uRight = 1.0f, vRight = 0.0f;
};

// The state of one run of the command string.
class Turtle {
public:
    Turtle(float stepLength, float halfWidth, SurfaceVertex* out, int capacity)
        : s_(stepLength), halfWidth_(halfWidth), out_(out), capacity_(capacity)
    {
    }

    int run(const std::string& commands);

private:
    void straight(char c);
    void diagonal(char a, char b);
    void stretch();
    void quarterCircle(char a, char b);

    // The first command stores the starting cross-section at the pen.
    void begin(Vec2 across);
    // The move's direction turned clockwise; with the sign check it is
    // flipped to the side of previousNormal_, so the ribbon's sides stay
    // on their sides. A move of no length keeps the current normal.
    Vec2 acrossVector(Vec2 from, Vec2 to, bool signCheck) const;
    void addSection(Vec2 at);
    void writeOut(const Section& section);
    void straightStep(Vec2 to);
    void corner(Vec2 to);
    // Moves section a's corner on one edge to the mitre point with the
    // next edge (from..to), and its v by the edge's change of length.
    void mitre(Vec2 Section::*corner, float Section::*v, Vec2 from, Vec2 to);
    void extendNewest(Vec2 displacement);
    void finishMove(Vec2 to, char command);

    float s_, halfWidth_;
    SurfaceVertex* out_;
    int capacity_;
    int vertexCount_ = 0;
    float distance_ = 0.0f;
    // Index in sections_ of the newest held section; -1 before the first.
    int pending_ = -1;
    Vec2 previousNormal_, normal_;
    // Up to three sections are held so the newest can still be moved by a corner; addSection
    // writes the oldest out when a fourth arrives.
    Section sections_[3];
    // lastDisplacement_ is the previous move, which 'm' repeats.
    Vec2 pen_, lastDisplacement_;
    char previousCommand_ = 0;
    // The directions of the last 'C', so that a repeat of them extends the ribbon instead of
    // turning.
    char previousDiagonal_[2] = {0, 0};
    bool first_ = true;
};

int Turtle::run(const std::string& commands)
{
    // Seeding with the first command makes the first straight move continue instead of counting as
    // a turn.
    if (!commands.empty())
        previousCommand_ = commands[0];
    size_t length = commands.size();
    for (size_t i = 0; i < length; ++i) {
        char c = commands[i];
        if (isDirection(c)) {
            straight(c);
        } else if (c == 'C' || c == 'c') {
            // A 'C' or 'c' without two directions after it is skipped on its own; the letters
            // after it are then read as commands in their own right.
            if (i + 2 < length && isDirection(commands[i + 1]) && isDirection(commands[i + 2])) {
                if (c == 'C')
                    diagonal(commands[i + 1], commands[i + 2]);
                else
                    quarterCircle(commands[i + 1], commands[i + 2]);
                i += 2;
            }
        } else if (c == 'm') {
            // An 'm' before any section exists has nothing to stretch.
            if (!first_)
                stretch();
        }
    }
    // Sections still held are written at the end, oldest first.
    for (int k = 0; k <= pending_; ++k)
        writeOut(sections_[k]);
    return vertexCount_;
}

Vec2 Turtle::acrossVector(Vec2 from, Vec2 to, bool signCheck) const
{
    Vec2 n;
    // The vector is (dy, -dx): a move right, from (0,0) to (1,0), gives (0,-1).
    if (!tryNormalize(to.y - from.y, from.x - to.x, n))
        return normal_;
    if (signCheck && dot(n, previousNormal_) < 0.0f)
        n = {-n.x, -n.y};
    return n;
}

void Turtle::begin(Vec2 across)
{
    normal_ = across;
    previousNormal_ = across;
    pending_ = 0;
    Section& section = sections_[0];
    section = Section();
    section.left = pen_ - normal_ * halfWidth_;
    section.right = pen_ + normal_ * halfWidth_;
    section.vLeft = section.vRight = distance_;
    first_ = false;
}

void Turtle::addSection(Vec2 at)
{
    ++pending_;
    // Example: with sections 0, 1 and 2 held and a fourth arriving, section 0 is written, the
    // others shift down, and the new one takes slot 2.
    if (pending_ == 3) {
        writeOut(sections_[0]);
        sections_[0] = sections_[1];
        sections_[1] = sections_[2];
        pending_ = 2;
    }
    Section& section = sections_[pending_];
    section = Section();
    section.left = at - normal_ * halfWidth_;
    section.right = at + normal_ * halfWidth_;
    section.vLeft = section.vRight = distance_;
}

void Turtle::writeOut(const Section& section)
{
    // Sections beyond the capacity are dropped as whole pairs, never half-written.
    if (vertexCount_ + 2 > capacity_)
        return;
    SurfaceVertex left, right;
    left.position = Vector3(section.left.x, 0.0f, section.left.y);
    // The ribbon lies flat at y = 0, with the walk's y becoming z and each normal pointing down.
    left.normal = Vector3(0.0f, -1.0f, 0.0f);
    left.u = section.uLeft;
    left.v = section.vLeft;
    right.position = Vector3(section.right.x, 0.0f, section.right.y);
    right.normal = Vector3(0.0f, -1.0f, 0.0f);
    right.u = section.uRight;
    right.v = section.vRight;
    out_[vertexCount_++] = left;
    out_[vertexCount_++] = right;
}

void Turtle::straightStep(Vec2 to)
{
    distance_ += s_;
    normal_ = acrossVector(pen_, to, true);
    addSection(to);
    previousNormal_ = normal_;
}

void Turtle::mitre(Vec2 Section::*corner, float Section::*v, Vec2 from, Vec2 to)
{
    Section& before = sections_[pending_ - 1];
    Section& at = sections_[pending_];
    Vec2 point;
    // Parallel edges (a reversal, or a repeated direction after a
    // stretch) meet nowhere: the corner stays where it is.
    if (!intersect(before.*corner, at.*corner, from, to, point))
        return;
    at.*v += distance(before.*corner, point) - distance(before.*corner, at.*corner);
    at.*corner = point;
}

void Turtle::corner(Vec2 to)
{
    // With only the starting section held there is no previous edge to mitre, so the move is laid
    // as a straight one.
    if (pending_ <= 0) {
        straightStep(to);
        return;
    }
    normal_ = acrossVector(pen_, to, true);
    Vec2 offset = normal_ * halfWidth_;
    // Example: step 1, half width 0.5, 'r' then 'u' from the origin. The left corner moves from
    // (1,0.5) to (0.5,0.5) with v 0.5, and the right corner from (1,-0.5) to (1.5,-0.5) with v
    // 1.5.
    mitre(&Section::left, &Section::vLeft, pen_ - offset, to - offset);
    mitre(&Section::right, &Section::vRight, pen_ + offset, to + offset);
    distance_ += s_;
    addSection(to);
    previousNormal_ = normal_;
}

void Turtle::extendNewest(Vec2 displacement)
{
    if (pending_ < 0)
        return;
    // The newest section slides along with the pen and no section is added; its v grows by one
    // step.
    distance_ += s_;
    Section& section = sections_[pending_];
    section.left = section.left + displacement;
    section.right = section.right + displacement;
    section.vLeft += s_;
    section.vRight += s_;
}

void Turtle::finishMove(Vec2 to, char command)
{
    lastDisplacement_ = to - pen_;
    pen_ = to;
    previousCommand_ = command;
}

void Turtle::straight(char c)
{
    Vec2 to = pen_ + direction(c, s_);
    if (first_)
        begin(acrossVector(pen_, to, false));
    // The same direction again leaves no corner to mitre.
    if (c == previousCommand_)
        straightStep(to);
    else
        corner(to);
    finishMove(to, c);
}

void Turtle::diagonal(char a, char b)
{
    Vec2 to = pen_ + direction(a, s_) + direction(b, s_);
    if (first_)
        begin(acrossVector(pen_, to, false));
    // A repeated 'C' in the same two directions lengthens the last section instead of adding one.
    if (previousCommand_ == 'C' && previousDiagonal_[0] == a && previousDiagonal_[1] == b)
        extendNewest(to - pen_);
    else
        corner(to);
    finishMove(to, 'C');
    previousDiagonal_[0] = a;
    previousDiagonal_[1] = b;
}

void Turtle::stretch()
{
    // Repeats the last move: after 'r' with step 1, 'm' moves the pen and the newest section 1 to
    // the right.
    Vec2 to = pen_ + lastDisplacement_;
    if (pending_ >= 0)
        extendNewest(to - pen_);
    pen_ = to;
    previousCommand_ = 'm';
}

void Turtle::quarterCircle(char a, char b)
{
    Vec2 to = pen_ + direction(a, s_) + direction(b, s_);
    // The starting section faces the first direction a, the way the arc leaves the pen.
    if (first_)
        begin(acrossVector(pen_, pen_ + direction(a, s_), false));

    constexpr float kPi = 3.1415927f;
    constexpr float kHalfPi = 1.5707964f;
    constexpr float kThreeHalfPi = 4.712389f;
    constexpr float kStep = 0.22439948f; // π/14: 7 steps make a quarter
    int type;
    switch (a) {
    case 'r': type = b == 'u' ? 0 : 4; break;
    case 'l': type = b == 'u' ? 2 : 6; break;
    case 'u': type = b == 'l' ? 3 : 1; break;
    default: type = b == 'l' ? 7 : 5; break;
    }
    static const float kStart[8] = {kThreeHalfPi, kPi, kThreeHalfPi, 0.0f, kHalfPi, kPi, kHalfPi, 0.0f};
    static const float kDelta[8] = {kStep, -kStep, -kStep, kStep, -kStep, kStep, kStep, -kStep};
    // Even types turn about a centre beside the pen, odd ones about a
    // centre beside the target.
    bool radial = type % 2 == 0;
    // Example: 'c' 'r' 'u' is type 0, so the centre is pen + (0, s); angles from 3π/2 to 2π run
    // the samples from the pen to the target.
    Vec2 centre = radial ? Vec2{pen_.x, to.y} : Vec2{to.x, pen_.y};
    Vec2 base = previousNormal_;
    if (radial) {
        Vec2 r;
        // This is the pen-to-centre direction turned clockwise and flipped to the side of
        // previousNormal_; if the two points coincide, the previous normal stays.
        if (tryNormalize(centre.y - pen_.y, pen_.x - centre.x, r)) {
            if (dot(r, previousNormal_) < 0.0f)
                r = {-r.x, -r.y};
            base = r;
        }
    }
    // Eight samples at angles start, start+π/14, and so on up to start+π/2, so a quarter circle
    // adds 16 vertices.
    for (int k = 0; k < 8; ++k) {
        float theta = kStart[type] + static_cast<float>(k) * kDelta[type];
        float c = std::cos(theta), sn = std::sin(theta);
        Vec2 sample = centre + Vec2{c, sn} * s_;
        normal_ = {base.x * c - base.y * sn, base.x * sn + base.y * c};
        addSection(sample);
        previousNormal_ = normal_;
        distance_ += s_ / 7.0f;
    }
    finishMove(to, 'c');
}

} // namespace

int Road::vertexCapacity() const
{
    // An upper bound on what run writes: 2 for the starting section, 2 for each letter that may
    // add a section, and 16 for the eight sections of a 'c'. The direction letters after 'C' and
    // 'c' are counted too.
    int capacity = 2;
    for (char c : commands) {
        if (c == 'C' || isDirection(c))
            capacity += 2;
        else if (c == 'c')
            capacity += 16;
    }
    return capacity;
}

int Road::writeVertices(SurfaceVertex* out) const
{
    // The turtle gets the same capacity, so it never writes past a buffer sized by vertexCapacity.
    Turtle turtle(stepLength, halfWidth, out, vertexCapacity());
    return turtle.run(commands);
}

corvane::Ref<corvane::Mesh> Road::build() const
{
    using namespace corvane;
    const int capacity = vertexCapacity();
    Ref<VertexBuffer> buffer = createSurfaceVertexBuffer(static_cast<size_t>(capacity));
    int count = 0;
    {
        // The mapping closes at the end of this scope, before the buffer goes into the mesh; if
        // mapping fails, count stays 0 and the mesh draws nothing.
        BufferMapping mapping(*buffer);
        if (mapping.data())
            count = writeVertices(static_cast<SurfaceVertex*>(mapping.data()));
    }
    Ref<Mesh> mesh = makeRef<Mesh>();
    mesh->setVertexBuffer(buffer);
    // The edge pairs of consecutive sections form the quads of the strip.
    mesh->setBins({drawRange(static_cast<uint32_t>(count), static_cast<uint32_t>(count), PrimitiveType::QuadStrip)});
    return mesh;
}

} // namespace orvo
