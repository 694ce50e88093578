#include "window_fixture.h"

#include "ui/accessible_controls.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <utility>

using pelorin::ui::testing::WindowTestCase;

namespace {

const QStringList kInputs{"SlotsTextbox", "WideTextbox", "NarrowTextbox", "FreqTextbox"};
const QStringList kResults{"Text5",  "Text6",  "Text7",  "Text8", "Text9",
                           "Text10", "Text11", "Text12", "Text13"};

// What assistive technology can try on a field. Editing goes through the
// editable-text interface, when the field has one: AT-SPI's cut and paste
// come down to its deleteText and insertText.
enum class Attempt {
    SetValue,
    SetName,
    Insert,
    Delete,
    Replace,
    MoveCursor,
    Select,
    AddSelection,
    ScrollTo
};

struct Seen {
    QString text;
    QString name;
    int cursor = 0;
    int selections = 0;
};

Seen Look(QLineEdit& field)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    return {accessible->text(QAccessible::Value), accessible->text(QAccessible::Name),
            accessible->textInterface()->cursorPosition(),
            accessible->textInterface()->selectionCount()};
}

void Make(QAccessibleInterface& accessible, Attempt attempt)
{
    QAccessibleTextInterface* text = accessible.textInterface();
    switch (attempt) {
    case Attempt::SetValue:
        accessible.setText(QAccessible::Value, "1.00mm  0.04in");
        break;
    case Attempt::SetName:
        accessible.setText(QAccessible::Name, "Anything");
        break;
    case Attempt::Insert:
        if (QAccessibleEditableTextInterface* editable = accessible.editableTextInterface()) {
            editable->insertText(0, "9");
        }
        break;
    case Attempt::Delete:
        if (QAccessibleEditableTextInterface* editable = accessible.editableTextInterface()) {
            editable->deleteText(0, 2);
        }
        break;
    case Attempt::Replace:
        if (QAccessibleEditableTextInterface* editable = accessible.editableTextInterface()) {
            editable->replaceText(0, text->characterCount(), "0.00mm  0.00in");
        }
        break;
    case Attempt::MoveCursor:
        text->setCursorPosition(5);
        break;
    case Attempt::Select:
        text->setSelection(0, 0, 5);
        break;
    case Attempt::AddSelection:
        text->addSelection(0, 5);
        break;
    case Attempt::ScrollTo:
        text->scrollToSubstring(5, 8);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Attempt)

class AccessibleTest : public WindowTestCase {
    Q_OBJECT

    void CalculateXBand()
    {
        Fixture().Type("SlotsTextbox", "10");
        Fixture().Type("WideTextbox", "0.9");
        Fixture().Type("NarrowTextbox", "0.4");
        Fixture().Type("FreqTextbox", "10000");
        Fixture().ClickCalculate();
        QVERIFY(!Fixture().LastBox());
    }

    static void CheckReadOnly(QAccessibleInterface& accessible)
    {
        QVERIFY(accessible.state().readOnly);
        QVERIFY(!accessible.state().editable);
        QVERIFY(accessible.editableTextInterface() == nullptr);
        QVERIFY(accessible.interface_cast(QAccessible::EditableTextInterface) == nullptr);
    }

private slots:
    void results_are_announced_read_only_and_inputs_editable_data()
    {
        QTest::addColumn<bool>("readOnly");
        for (const QString& input : kInputs) {
            QTest::newRow(qPrintable(input)) << false;
        }
        for (const QString& result : kResults) {
            QTest::newRow(qPrintable(result)) << true;
        }
    }

    // Without an editable-text interface there is nothing to insert,
    // delete, replace, cut or paste through, over AT-SPI or otherwise.
    void results_are_announced_read_only_and_inputs_editable()
    {
        QFETCH(bool, readOnly);
        CalculateXBand();
        QLineEdit* field = Fixture().Field(QTest::currentDataTag());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        if (readOnly) {
            CheckReadOnly(*accessible);
        } else {
            QVERIFY(!accessible->state().readOnly);
            QVERIFY(accessible->state().editable);
            QVERIFY(accessible->editableTextInterface() != nullptr);
        }
        // Either way its figure reads out whole, and character by character.
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->text(0, text->characterCount()), field->text());
        QCOMPARE(accessible->text(QAccessible::Value), field->text());
    }

    // A magnifier follows the character read out: the box a result gives for
    // it is where the line edit lays that character out, as its own hit
    // test finds it.
    void a_result_boxes_each_character_where_its_line_edit_lays_it_out()
    {
        CalculateXBand();
        QLineEdit* field = Fixture().Field("Text5");
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(field)->textInterface();
        const QPoint origin = field->mapToGlobal(QPoint());
        for (int offset = 0; offset < text->characterCount(); ++offset) {
            const QRect box = text->characterRect(offset).translated(-origin);
            QVERIFY2(field->rect().contains(box), qPrintable(QString::number(offset)));
            QVERIFY(qAbs(box.center().y() - field->rect().center().y()) <= 1);
            const int middle = box.center().y();
            QCOMPARE(field->cursorPositionAt({box.left(), middle}), offset);
            QCOMPARE(field->cursorPositionAt({box.left() + box.width(), middle}), offset + 1);
        }
        QCOMPARE(text->characterRect(text->characterCount()), QRect());
    }

    void no_attempt_through_the_accessible_interface_changes_a_result_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<Attempt>("attempt");
        const std::pair<const char*, Attempt> attempts[] = {
            {"set value", Attempt::SetValue}, {"set name", Attempt::SetName},
            {"insert", Attempt::Insert},      {"delete", Attempt::Delete},
            {"replace", Attempt::Replace},    {"move cursor", Attempt::MoveCursor},
            {"select", Attempt::Select},      {"add selection", Attempt::AddSelection},
            {"scroll to", Attempt::ScrollTo}};
        for (const QString& result : kResults) {
            for (const auto& [what, attempt] : attempts) {
                QTest::addRow("%s %s", qPrintable(result), what) << result << attempt;
            }
        }
    }

    void no_attempt_through_the_accessible_interface_changes_a_result()
    {
        QFETCH(QString, result);
        QFETCH(Attempt, attempt);
        CalculateXBand();
        QLineEdit* field = Fixture().Field(qPrintable(result));
        const Seen before = Look(*field);
        QVERIFY(!before.text.isEmpty());

        Make(*QAccessible::queryAccessibleInterface(field), attempt);

        const Seen after = Look(*field);
        QCOMPARE(after.text, before.text);
        QCOMPARE(after.name, before.name);
        QCOMPARE(after.cursor, 0); // the figure stays shown from its first digit
        QCOMPARE(after.selections, 0);
        QCOMPARE(field->text(), before.text);
        QCOMPARE(field->cursorPosition(), 0);
        QVERIFY(!field->hasSelectedText());
    }

    // Qt keeps the first interface it makes for a widget; one made while
    // the field was still an ordinary line edit must not outlive the change.
    void a_field_asked_about_before_it_turns_read_only_is_announced_read_only()
    {
        QLineEdit field("6,561.68MHz");
        QAccessibleInterface* early = QAccessible::queryAccessibleInterface(&field);
        QVERIFY(early->state().editable);

        pelorin::ui::MakeReadOnlyForEveryone(field);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
        CheckReadOnly(*accessible);
        accessible->setText(QAccessible::Value, "0.00MHz");
        QCOMPARE(field.text(), QString("6,561.68MHz"));
    }

    // Under a running screen reader Qt may make a control's interface while
    // the control is still being built; the window must come out the same.
    void a_window_opened_under_a_running_screen_reader_announces_the_same()
    {
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        auto window = std::make_unique<pelorin::ui::Form1>();
        for (const QString& result : kResults) {
            CheckReadOnly(
                *QAccessible::queryAccessibleInterface(window->Field(qPrintable(result))));
        }
        for (const char* outline : {"Shape1", "Shape2"}) {
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(outline));
            QCOMPARE(accessible->role(), QAccessible::Grouping);
        }
    }
};

PELORIN_GUI_TEST_MAIN(AccessibleTest)
#include "accessible_test.moc"
