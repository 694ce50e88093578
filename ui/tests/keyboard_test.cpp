#include "window_fixture.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

using pelorin::ui::testing::WindowTestCase;

class KeyboardTest : public WindowTestCase {
    Q_OBJECT

    QString FocusName() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString("(none)");
    }

    void FillValidDesign()
    {
        Fixture().Type("SlotsTextbox", "10");
        Fixture().Type("WideTextbox", "0.9");
        Fixture().Type("NarrowTextbox", "0.4");
        Fixture().Type("FreqTextbox", "10000");
    }

private slots:
    void focus_starts_in_the_slot_count() { QTRY_COMPARE(FocusName(), QString("SlotsTextbox")); }

    void tab_visits_the_inputs_and_the_button_then_comes_back()
    {
        QTRY_COMPARE(FocusName(), QString("SlotsTextbox"));
        const QStringList order{"WideTextbox", "NarrowTextbox", "FreqTextbox",
                                "Command1",    "SlotsTextbox",  "WideTextbox"};
        for (const QString& next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(FocusName(), next);
        }
    }

    void shift_tab_goes_back_the_same_way()
    {
        QTRY_COMPARE(FocusName(), QString("SlotsTextbox"));
        const QStringList order{"Command1", "FreqTextbox", "NarrowTextbox", "WideTextbox",
                                "SlotsTextbox"};
        for (const QString& next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(FocusName(), next);
        }
    }

    void enter_in_an_input_starts_no_calculation_data()
    {
        QTest::addColumn<int>("key");
        for (const char* field : {"SlotsTextbox", "WideTextbox", "NarrowTextbox", "FreqTextbox"}) {
            QTest::newRow(qPrintable(QString(field) + " Return")) << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QString(field) + " Enter")) << int(Qt::Key_Enter);
        }
    }

    void enter_in_an_input_starts_no_calculation()
    {
        QFETCH(int, key);
        const QString field = QString(QTest::currentDataTag()).section(' ', 0, 0);
        FillValidDesign();
        Fixture().Field(qPrintable(field))->setFocus();
        QTRY_COMPARE(FocusName(), field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTest::qWait(50);
        QCOMPARE(Fixture().Field("Text5")->text(), QString());
        QCOMPARE(Fixture().Field("Text13")->text(), QString());
    }

    void escape_does_nothing()
    {
        FillValidDesign();
        QTRY_COMPARE(FocusName(), QString("SlotsTextbox"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(Fixture().Window().isVisible());
        QCOMPARE(FocusName(), QString("SlotsTextbox"));
        QCOMPARE(Fixture().Field("SlotsTextbox")->text(), QString("10"));
        QCOMPARE(Fixture().Field("Text5")->text(), QString());
    }

    void the_focused_button_is_pressed_by_return_enter_and_space_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    }

    void the_focused_button_is_pressed_by_return_enter_and_space()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        FillValidDesign();
        auto* button = Fixture().Window().findChild<QPushButton*>("Command1");
        button->setFocus();
        QTRY_COMPARE(FocusName(), QString("Command1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCOMPARE(Fixture().Field("Text9")->text(), QString("2.50mm  0.10in"));
        // Pressed as the focused button, not as a default one.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }

    // One press, one calculation: a failing one would otherwise open its
    // message again at every repeat of a held key.
    void a_held_enter_presses_the_button_once()
    {
        FillValidDesign();
        auto* button = Fixture().Window().findChild<QPushButton*>("Command1");
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        button->setFocus();
        QTRY_COMPARE(FocusName(), QString("Command1"));
        QTest::keyPress(button, Qt::Key_Return);
        for (int repeat = 0; repeat < 3; ++repeat) {
            QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"), true);
            QApplication::sendEvent(button, &held);
        }
        QTest::keyRelease(button, Qt::Key_Return);
        QCOMPARE(clicks, 1);
    }
};

PELORIN_GUI_TEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
