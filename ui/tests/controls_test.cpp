#include "window_fixture.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using pelorin::ui::testing::WindowTestCase;

class ControlsTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void window_has_its_caption_size_and_nothing_but_its_controls()
    {
        Form1Checks(Fixture().Window());
    }

    void every_control_stands_where_the_layout_puts_it_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Qt::FocusPolicy>("focus");

        const auto label = [](const char* name, QRect at, const char* caption) {
            QTest::newRow(name) << "QLabel" << at << caption << true << Qt::NoFocus;
        };
        const auto input = [](const char* name, QRect at) {
            QTest::newRow(name) << "QLineEdit" << at << "" << true << Qt::StrongFocus;
        };
        const auto result = [](const char* name, QRect at) {
            QTest::newRow(name) << "QLineEdit" << at << "" << false << Qt::StrongFocus;
        };
        // Pixels, at 15 twips to the pixel.
        QTest::newRow("Shape1") << "QFrame" << QRect(8, 24, 265, 185) << "" << true << Qt::NoFocus;
        label("Label1", {24, 40, 145, 25}, "Enter number of slots desired");
        input("SlotsTextbox", {192, 40, 57, 25});
        label("Label2", {24, 80, 161, 33}, "Enter internal wide dimenson of waveguide in inches");
        input("WideTextbox", {192, 80, 57, 25});
        label("Label3", {24, 120, 153, 33},
              "Enter internal norrow dimension of waveguide in inches");
        input("NarrowTextbox", {192, 120, 57, 25});
        label("Label4", {24, 160, 153, 33}, "Enter desired operating frequency in MHz");
        input("FreqTextbox", {192, 160, 57, 25});
        QTest::newRow("Command1") << "QPushButton" << QRect(80, 296, 113, 33) << "Calculate" << true
                                  << Qt::StrongFocus;
        QTest::newRow("Shape2") << "QFrame" << QRect(288, 24, 313, 393) << "" << true
                                << Qt::NoFocus;
        label("Label6", {304, 40, 137, 25}, "W.G. cutoff wavelength is:");
        result("Text5", {440, 40, 137, 25});
        label("Label5", {312, 80, 129, 17}, "W.G. cutoff frequency is:");
        result("Text6", {440, 80, 137, 25});
        label("Label7", {304, 120, 129, 25}, "Free space wavelength is:");
        result("Text7", {440, 120, 137, 25});
        label("Label8", {328, 160, 105, 25}, "Guide wavelength is:");
        result("Text8", {440, 160, 137, 25});
        label("Label9", {352, 200, 73, 25}, "Slot offset from centerline is:");
        result("Text9", {440, 200, 137, 25});
        label("Label10", {360, 240, 65, 17}, "Slot length is:");
        result("Text10", {440, 240, 137, 25});
        label("Label11", {328, 280, 105, 33}, "Slot vertical center to center spacing is:");
        result("Text11", {440, 280, 137, 25});
        label("Label12", {336, 320, 105, 17}, "Approx slot width is:");
        result("Text12", {440, 320, 137, 25});
        label("Label13", {296, 352, 137, 49},
              "Waveguide end plate should be an odd multiple of------------- from end of top "
              "slot.");
        result("Text13", {440, 360, 137, 25});
    }

    void every_control_stands_where_the_layout_puts_it()
    {
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(Qt::FocusPolicy, focus);

        auto* control = Fixture().Window().findChild<QWidget*>(QTest::currentDataTag());
        QVERIFY(control != nullptr);
        QCOMPARE(control->metaObject()->className(), className);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isEnabled(), enabled);
        QCOMPARE(control->focusPolicy(), focus);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->textFormat(), Qt::PlainText); // no access key, no markup
            QVERIFY(label->wordWrap());
            QVERIFY(label->alignment() & Qt::AlignLeft);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(field->text(), QString());
        } else if (auto* frame = qobject_cast<QFrame*>(control)) {
            QCOMPARE(frame->frameShape(), QFrame::Box);
            QCOMPARE(frame->frameShadow(), QFrame::Plain);
            QVERIFY(!frame->autoFillBackground()); // transparent interior
        }
    }

    void controls_keep_their_places_when_the_window_is_resized()
    {
        QWidget& window = Fixture().Window();
        QList<QRect> before;
        for (const QWidget* child : window.findChildren<QWidget*>()) {
            before << child->geometry();
        }
        window.resize(900, 700);
        QTRY_COMPARE(window.size(), QSize(900, 700));
        QList<QRect> after;
        for (const QWidget* child : window.findChildren<QWidget*>()) {
            after << child->geometry();
        }
        QCOMPARE(after, before);
    }

    void result_fields_show_their_figures_in_the_normal_text_colour()
    {
        QLineEdit* result = Fixture().Field("Text5");
        const QPalette& palette = result->palette();
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text),
                 palette.color(QPalette::Active, QPalette::Text));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base),
                 palette.color(QPalette::Active, QPalette::Base));
        QVERIFY(!result->isEnabled()); // and still takes no focus, edit or selection
    }

    // The captions keep their spelling; a screen reader is told each field
    // and outline in right-spelled words, those the messages use.
    void each_field_and_outline_is_announced_in_words_spelled_right_data()
    {
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");

        const auto row = [](const char* control, QAccessible::Role role, const char* name,
                            const char* description) {
            QTest::newRow(control) << role << name << description;
        };
        const auto result = [&row](const char* control, const char* name,
                                   const char* description = "In millimetres and in inches.") {
            row(control, QAccessible::EditableText, name, description);
        };
        row("Shape1", QAccessible::Grouping, "Inputs",
            "The four values the design is calculated from.");
        row("SlotsTextbox", QAccessible::EditableText, "Number of slots",
            "Type a number such as 10.");
        row("WideTextbox", QAccessible::EditableText,
            "Internal wide dimension of the waveguide in inches",
            "Type it in inches, such as 0.9.");
        row("NarrowTextbox", QAccessible::EditableText,
            "Internal narrow dimension of the waveguide in inches",
            "Type it in inches, such as 0.4.");
        row("FreqTextbox", QAccessible::EditableText, "Operating frequency in MHz",
            "Type it in MHz, such as 10000.");
        row("Shape2", QAccessible::Grouping, "Results", "The design calculated from the inputs.");
        result("Text5", "Cutoff wavelength");
        result("Text6", "Cutoff frequency", "In MHz.");
        result("Text7", "Free space wavelength");
        result("Text8", "Guide wavelength");
        result("Text9", "Slot offset from centerline");
        result("Text10", "Slot length");
        result("Text11", "Slot spacing, center to center");
        result("Text12", "Slot width (approximate)");
        result("Text13", "End plate distance (odd multiples)",
               "The waveguide end plate should be an odd multiple of this distance from the end "
               "of the top slot. In millimetres and in inches.");
    }

    void each_field_and_outline_is_announced_in_words_spelled_right()
    {
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);

        auto* control = Fixture().Window().findChild<QWidget*>(QTest::currentDataTag());
        QVERIFY(control != nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
        // What a screen reader finds among the window's children, not a detached copy.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&Fixture().Window());
        QVERIFY(window->indexOfChild(accessible) >= 0);
    }

private:
    static void Form1Checks(QWidget& window)
    {
        QCOMPARE(window.windowTitle(), QString("Pelorin Program"));
        QCOMPARE(window.size(), QSize(616, 429));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window.minimumSize() != window.maximumSize()); // resizable
        QVERIFY(window.findChild<QMenuBar*>() == nullptr);
        QVERIFY(window.findChild<QToolBar*>() == nullptr);
        QVERIFY(window.findChild<QStatusBar*>() == nullptr);
        QCOMPARE(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 29);
        QVERIFY(window.windowIcon().availableSizes().contains(QSize(16, 16)));
        QVERIFY(window.windowIcon().availableSizes().contains(QSize(64, 64)));
    }
};

PELORIN_GUI_TEST_MAIN(ControlsTest)
#include "controls_test.moc"
