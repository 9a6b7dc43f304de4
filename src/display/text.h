// text.h — the shared text buffer and the bitmap-font text walk.
//
// Every text is first formatted into TextBuffer (printf rules, at most 255 bytes, always
// terminated; a longer result is cut after a whole character, never overrun) and then drawn
// from there. Text is read as UTF-8: a valid sequence is one character, a stray byte one of
// its own (character_glyphs.h says what each draws).
// Glyph row i of a text drawn at (x, y) lands on plane row y + 2 − i; the clickable form also
// stamps its id under every glyph cell on rows y − 1 down to y − 9.
#pragma once

#include <cstddef>

#include "display/screen_planes.h"

inline constexpr std::size_t kTextBufferSize = 256;
extern char TextBuffer[kTextBufferSize];

// Formats into TextBuffer; a result longer than 255 bytes keeps the whole characters that fit.
void FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copies the first `characters` characters of text into TextBuffer (as many as fit).
void FormatTextCut(const char* text, std::size_t characters);
// Copies text into TextBuffer; a longer text keeps its end behind a leading "...", because
// for a folder path the last folders are the ones that say where the user is.
void FormatTextKeepingEnd(const char* text);

// Width in pixels of the text in TextBuffer: the sum of advance + 1 over its characters.
int TextBufferWidth();

void DrawText(int x, int y, int red, int green, int blue);
void DrawPickableText(int x, int y, int red, int green, int blue, ElementId id);
// One overlay button: the label at (panX + xOffset, panY + H − 11), yellow, with its id;
// nothing while the picture viewer is shown.
void DrawLabelButton(const char* label, int xOffset, ElementId id);
