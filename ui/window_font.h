#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace pelorin::ui {

// The window's boxes keep the pixel geometry people know it by, so the font
// has to suit the boxes rather than the other way round. Which faces are
// installed differs from desktop to desktop, so the font is chosen when the
// window opens, by measuring the texts it must show in the faces at hand.

// A text and the room the window gives it.
struct TextBox {
    QString text;
    QSize room;
    bool wraps = false; // a caption wraps at words as its label does; field text keeps to one line
};

// The widest figure a result field is meant to show in full. A guide
// wavelength grows without bound towards cutoff: in WR-2300, the largest
// standard guide, it is "12,392.86mm  487.91in" at 257.9 MHz, 0.45% above
// cutoff. Negative inputs give negative lengths, though only shorter ones;
// the sign is kept as a margin. Digits are equally wide in these faces, so
// any figure of this shape measures the same.
inline constexpr char kWidestResultText[] = "-12,345.67mm  -486.05in";
// An input as people type one: a frequency in MHz with a decimal.
inline constexpr char kTypicalInputText[] = "10,000.5";

// True when the text, in this font, fits its room, wrapped as QLabel wraps.
bool FitsIn(const QFont& font, const TextBox& box);

// The faces to try, best first: the preferred face at the preferred size,
// then the common alternatives, then the same at smaller sizes. A family
// counts only when it is installed under that name; a face fontconfig
// would substitute has other metrics than the ones measured for.
QList<QFont> CandidateFonts(const QStringList& families, const QList<int>& pixelSizes);
QList<QFont> CandidateFonts();

// The first candidate in which every box fits; when none does, the most
// preferred face at the smallest size, the nearest to fitting it can offer.
QFont FirstFittingFont(const QList<QFont>& candidates, const QList<TextBox>& boxes);

// The boxes of a window built from the control table: each caption in its
// label, the widest result in each result field, a typical input in each
// input field.
QList<TextBox> WindowTextBoxes(const QWidget& window);

// Where a line edit draws its text, in its own coordinates, and the room
// that leaves.
QRect TextArea(const QLineEdit& field);
QSize TextRoom(const QLineEdit& field);

// The window's font, for the faces installed now.
QFont ChooseWindowFont(const QWidget& window);

} // namespace pelorin::ui
