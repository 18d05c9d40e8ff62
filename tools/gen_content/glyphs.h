#pragma once
// Small pictures shared by the UI looks and the house ads: verdict marks, the ball, icons.
#include "tools/gen_content/canvas.h"

namespace gen {

// A tick or a cross drawn with round strokes, size being the mark's width.
void drawTick(Canvas& c, Vec2 centre, float size, Color color, float stroke);
void drawCross(Canvas& c, Vec2 centre, float size, Color color, float stroke);
// A round badge: soft shadow, white rim and a filled disc.
void drawBadge(Canvas& c, Vec2 centre, float radius, Color fill);
void drawBall(Canvas& c, Vec2 centre, float radius);
void drawStar(Canvas& c, Vec2 centre, float radius, Color fill, float outline);
void drawBulb(Canvas& c, Vec2 centre, float size);
void drawTrophy(Canvas& c, Vec2 centre, float size);
void drawPodium(Canvas& c, Vec2 centre, float size);
void drawSpeaker(Canvas& c, Vec2 centre, float size, bool on);
void drawHouse(Canvas& c, Vec2 centre, float size);
// A vertical gradient from top to bottom colour over box.
inline auto vertical(const Box& b, Color top, Color bottom) { return linear({0, b.y0}, top, {0, b.y1}, bottom); }

}  // namespace gen
