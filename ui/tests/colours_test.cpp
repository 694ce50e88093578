#include "window_fixture.h"

#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cmath>

using pelorin::ui::testing::WindowTestCase;

namespace {

// A dark scheme as desktops set one: light text on dark ground, with faded
// grey for disabled text.
QPalette DarkPalette()
{
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, QColor(0x6e, 0x6e, 0x6e));
    }
    dark.setColor(QPalette::Disabled, QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    return dark;
}

double Luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The contrast ratio of text on its ground, from 1 (none) to 21.
double Contrast(const QColor& text, const QColor& ground)
{
    const double a = Luminance(text);
    const double b = Luminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

class ColoursTest : public WindowTestCase {
    Q_OBJECT

    QPalette original_;

    // A result field's colours, as drawn while disabled, against an input's.
    void CheckResultsReadLikeInputs()
    {
        const QPalette input = Fixture().Field("FreqTextbox")->palette();
        for (const char* name : {"Text5", "Text9", "Text13"}) {
            const QPalette result = Fixture().Field(name)->palette();
            for (const auto role : {QPalette::Text, QPalette::Base, QPalette::Window}) {
                QCOMPARE(result.color(QPalette::Disabled, role),
                         input.color(QPalette::Active, role));
            }
            const double contrast = Contrast(result.color(QPalette::Disabled, QPalette::Text),
                                             result.color(QPalette::Disabled, QPalette::Base));
            QVERIFY2(contrast >= 7.0,
                     qPrintable(QString("%1: contrast %2").arg(name).arg(contrast)));
        }
    }

private slots:
    void initTestCase() { original_ = QApplication::palette(); }
    // Each window opens in the light scheme, even after a test that failed
    // half-way through a dark one.
    void init()
    {
        QApplication::setPalette(original_);
        QCoreApplication::processEvents();
        WindowTestCase::init();
    }
    void cleanupTestCase() { QApplication::setPalette(original_); }

    void result_fields_follow_a_change_of_scheme_data()
    {
        QTest::addColumn<bool>("wholeApplication");
        QTest::newRow("application palette") << true;
        QTest::newRow("window palette") << false;
    }

    void result_fields_follow_a_change_of_scheme()
    {
        QFETCH(bool, wholeApplication);
        const auto setScheme = [&](const QPalette& palette) {
            if (wholeApplication) {
                QApplication::setPalette(palette);
            } else {
                Fixture().Window().setPalette(palette);
            }
        };
        Fixture().Type("SlotsTextbox", "10");
        Fixture().Type("WideTextbox", "0.9");
        Fixture().Type("NarrowTextbox", "0.4");
        Fixture().Type("FreqTextbox", "10000");
        Fixture().ClickCalculate();

        // The application's change reaches its windows as a posted event.
        setScheme(DarkPalette());
        QTRY_COMPARE(Fixture().Field("Text5")->palette().color(QPalette::Disabled, QPalette::Base),
                     DarkPalette().color(QPalette::Active, QPalette::Base));
        CheckResultsReadLikeInputs();
        const QString path = qEnvironmentVariable("PELORIN_SCREENSHOT");
        if (wholeApplication && !path.isEmpty()) {
            QVERIFY2(Fixture().Window().grab().save(path), qPrintable(path));
        }

        setScheme(original_); // and back to light
        QTRY_COMPARE(Fixture().Field("Text5")->palette().color(QPalette::Disabled, QPalette::Base),
                     original_.color(QPalette::Active, QPalette::Base));
        CheckResultsReadLikeInputs();
    }
};

PELORIN_GUI_TEST_MAIN(ColoursTest)
#include "colours_test.moc"
