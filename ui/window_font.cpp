#include "ui/window_font.h"

#include "ui/controls.h"
#include "ui/qt_text.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace pelorin::ui {
namespace {

// Liberation Sans at 10 px (7.5 pt at 96 dpi) is the largest common face at
// which every caption fits its box. Pixels, not points, so that the text
// keeps to the boxes' pixel geometry on any screen.
constexpr int kPreferredPixelSize = 10;
// Below 8 px a caption is no longer comfortable to read.
const QList<int> kPixelSizes{kPreferredPixelSize, 9, 8};

// Liberation Sans and Arimo share Arial's metrics; DejaVu ships almost
// everywhere, and its condensed face keeps close to those widths.
const QStringList kAlternativeFamilies{"Liberation Sans", "Arimo", "DejaVu Sans Condensed",
                                       "DejaVu Sans"};

// QLineEdit keeps this much clear of its contents on each side.
constexpr int kLineEditHorizontalMargin = 2;

bool IsInstalled(const QString& family)
{
    return QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0;
}

QString DefaultSansSerif()
{
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

} // namespace

bool FitsIn(const QFont& font, const TextBox& box)
{
    const QFontMetrics metrics(font);
    if (!box.wraps) {
        return metrics.horizontalAdvance(box.text) <= box.room.width() &&
               metrics.height() <= box.room.height();
    }
    // A plain-text QLabel lays out its text this way too. A word longer
    // than the line sticks out, so the width is checked as well.
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, box.room.width(), 1 << 20),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, box.text);
    return wrapped.width() <= box.room.width() && wrapped.height() <= box.room.height();
}

QList<QFont> CandidateFonts(const QStringList& families, const QList<int>& pixelSizes)
{
    QStringList installed;
    for (const QString& family : families) {
        if (!installed.contains(family, Qt::CaseInsensitive) && IsInstalled(family)) {
            installed << family;
        }
    }
    // A smaller size costs more reading than another face at the same size.
    QList<QFont> candidates;
    for (const int size : pixelSizes) {
        for (const QString& family : installed) {
            QFont font(family);
            font.setPixelSize(size);
            candidates << font;
        }
    }
    return candidates;
}

QList<QFont> CandidateFonts()
{
    return CandidateFonts(kAlternativeFamilies + QStringList{DefaultSansSerif()}, kPixelSizes);
}

QFont FirstFittingFont(const QList<QFont>& candidates, const QList<TextBox>& boxes)
{
    const auto fits = [&boxes](const QFont& font) {
        return std::ranges::all_of(boxes,
                                   [&font](const TextBox& box) { return FitsIn(font, box); });
    };
    if (const auto found = std::ranges::find_if(candidates, fits); found != candidates.end()) {
        return *found;
    }
    if (candidates.isEmpty()) {
        return QFont();
    }
    const auto smallest = std::ranges::min_element(
        candidates, {}, [](const QFont& font) { return font.pixelSize(); });
    return *smallest; // the first at that size, as min_element keeps the first
}

QRect TextArea(const QLineEdit& field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.rect();
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    const QRect contents =
        field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    const QMargins margins = field.textMargins();
    return contents.marginsRemoved(margins).adjusted(kLineEditHorizontalMargin, 0,
                                                     -kLineEditHorizontalMargin, 0);
}

QSize TextRoom(const QLineEdit& field)
{
    return TextArea(field).size();
}

QList<TextBox> WindowTextBoxes(const QWidget& window)
{
    QList<TextBox> boxes;
    for (const Control& control : kControls) {
        const QString name = ToQString(control.name);
        switch (control.kind) {
        case ControlKind::Label: {
            const auto* label = window.findChild<const QLabel*>(name);
            boxes << TextBox{label->text(), label->contentsRect().size(), true};
            break;
        }
        case ControlKind::ResultField:
            boxes << TextBox{kWidestResultText,
                             TextRoom(*window.findChild<const QLineEdit*>(name))};
            break;
        case ControlKind::InputField:
            boxes << TextBox{kTypicalInputText,
                             TextRoom(*window.findChild<const QLineEdit*>(name))};
            break;
        case ControlKind::Outline:
        case ControlKind::Button:
            break;
        }
    }
    return boxes;
}

QFont ChooseWindowFont(const QWidget& window)
{
    return FirstFittingFont(CandidateFonts(), WindowTextBoxes(window));
}

} // namespace pelorin::ui
