#pragma once

// The beats the outro reacts to, beside the score's name for each event.
namespace orvo::outro {

constexpr float kStart = 560.0f; // "Outro" section
constexpr float kEnd = 632.0f;   // the last chord's hit; the demo ends

// The four spline shapes grow out of the ground one after another, each on
// a bell of the score ("spline 1" .. "spline 4"), then fold back together
// from the "fold" swell.
constexpr float kSplineAppear[4] = {600.5f, 601.5f, 602.5f, 605.0f};
constexpr float kSplineFold = 620.0f;

} // namespace orvo::outro
