#include "window_fixture.h"

#include <QTest>

using pelorin::ui::testing::WindowTestCase;

namespace {

const QStringList kResults{"Text5",  "Text6",  "Text7",  "Text8", "Text9",
                           "Text10", "Text11", "Text12", "Text13"};

const QStringList kXBandTexts{"45.72mm  1.80in", "6,561.68MHz",    "30.00mm  1.18in",
                              "39.76mm  1.57in", "2.50mm  0.10in", "15.00mm  0.59in",
                              "19.88mm  0.78in", "1.99mm  0.08in", "9.94mm  0.39in"};

} // namespace

class CalculateTest : public WindowTestCase {
    Q_OBJECT

    void Enter(const QString& slotCount, const QString& wide, const QString& narrow,
               const QString& freq)
    {
        Fixture().Type("SlotsTextbox", slotCount);
        Fixture().Type("WideTextbox", wide);
        Fixture().Type("NarrowTextbox", narrow);
        Fixture().Type("FreqTextbox", freq);
    }

    QStringList ResultTexts() const
    {
        QStringList texts;
        for (const QString& name : kResults) {
            texts << Fixture().Field(qPrintable(name))->text();
        }
        return texts;
    }

private slots:
    void a_click_fills_every_result_field()
    {
        Enter("10", "0.9", "0.4", "10000");
        Fixture().ClickCalculate();
        QVERIFY(!Fixture().LastBox());
        QCOMPARE(ResultTexts(), kXBandTexts);
        QCOMPARE(Fixture().Field("FreqTextbox")->text(), QString("10000")); // inputs untouched
    }

    void a_second_design_replaces_the_first()
    {
        Enter("10", "0.9", "0.4", "10000");
        Fixture().ClickCalculate();
        Enter("8", "1.872", "0.872", "5800");
        Fixture().ClickCalculate();
        QCOMPARE(ResultTexts(),
                 (QStringList{"95.10mm  3.74in", "3,154.65MHz", "51.72mm  2.04in",
                              "61.64mm  2.43in", "9.96mm  0.39in", "25.86mm  1.02in",
                              "30.82mm  1.21in", "3.08mm  0.12in", "15.41mm  0.61in"}));
    }

    void a_failing_click_explains_and_points_at_the_field_to_change_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("fieldToChange");
        QTest::addColumn<QStringList>("results");

        const auto fromFailure = [](QStringList written) {
            for (qsizetype i = written.size(); i < kXBandTexts.size(); ++i) {
                written << kXBandTexts[i];
            }
            return written;
        };
        QTest::newRow("frequency below cutoff")
            << QStringList{"10", "0.9", "0.4", "6000"} << "below the cutoff frequency"
            << "FreqTextbox" << fromFailure({"45.72mm  1.80in", "6,561.68MHz", "50.00mm  1.97in"});
        QTest::newRow("too few slots") << QStringList{"1", "0.9", "0.4", "10000"} << "too few slots"
                                       << "SlotsTextbox" << fromFailure(kXBandTexts.mid(0, 4));
        QTest::newRow("empty wide dimension")
            << QStringList{"10", "", "0.4", "10000"} << "wide dimension of the waveguide is empty"
            << "WideTextbox" << kXBandTexts;
        QTest::newRow("zero narrow dimension")
            << QStringList{"10", "0.9", "0", "10000"} << "narrow dimension of the waveguide cannot"
            << "NarrowTextbox" << fromFailure(kXBandTexts.mid(0, 4));
        QTest::newRow("decimal comma in the frequency")
            << QStringList{"10", "0.9", "0.4", "10000,5"} << "full stop for decimals"
            << "FreqTextbox" << fromFailure(kXBandTexts.mid(0, 2));
        // Present but not a number is not "empty"; blank is.
        QTest::newRow("slot count with a blank inside")
            << QStringList{"10 000", "0.9", "0.4", "10000"}
            << "The number of slots is not a number. Type a number such as 10."
            << "SlotsTextbox" << fromFailure(kXBandTexts.mid(0, 4));
        QTest::newRow("blank wide dimension")
            << QStringList{"10", "   ", "0.4", "10000"}
            << "The internal wide dimension of the waveguide is empty. Type it in inches"
            << "WideTextbox" << kXBandTexts;
        // A negative share of power comes from an odd number of negative
        // inputs: they are named, and the first in tab order gets the focus.
        QTest::newRow("negative frequency")
            << QStringList{"10", "0.9", "0.4", "-10000"}
            << "The operating frequency is negative, so no slot offset can give every slot its "
               "share of the power."
            << "FreqTextbox"
            << fromFailure(
                   {"45.72mm  1.80in", "6,561.68MHz", "-30.00mm  -1.18in", "39.76mm  1.57in"});
        QTest::newRow("negative wide dimension")
            << QStringList{"10", "-0.9", "0.4", "10000"}
            << "The internal wide dimension of the waveguide is negative"
            << "WideTextbox"
            << fromFailure(
                   {"-45.72mm  -1.80in", "-6,561.68MHz", "30.00mm  1.18in", "39.76mm  1.57in"});
        QTest::newRow("three negative inputs")
            << QStringList{"-10", "0.9", "-0.4", "-10000"}
            << "The number of slots, the internal narrow dimension of the waveguide and the "
               "operating frequency are negative"
            << "SlotsTextbox"
            << fromFailure(
                   {"45.72mm  1.80in", "6,561.68MHz", "-30.00mm  -1.18in", "39.76mm  1.57in"});
    }

    void a_failing_click_explains_and_points_at_the_field_to_change()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QString, phrase);
        QFETCH(QString, fieldToChange);
        QFETCH(QStringList, results);

        Enter("10", "0.9", "0.4", "10000");
        Fixture().ClickCalculate();
        Enter(inputs[0], inputs[1], inputs[2], inputs[3]);
        Fixture().ClickCalculate();

        QVERIFY2(Fixture().LastBox().has_value(), "no message box");
        QCOMPARE(Fixture().LastBox()->title, QString("Pelorin Program"));
        QCOMPARE(Fixture().LastBox()->icon, QMessageBox::Warning);
        QVERIFY2(Fixture().LastBox()->text.contains(phrase), qPrintable(Fixture().LastBox()->text));
        QCOMPARE(ResultTexts(), results);

        QLineEdit* field = Fixture().Field(qPrintable(fieldToChange));
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->selectedText(), field->text());
    }
};

PELORIN_GUI_TEST_MAIN(CalculateTest)
#include "calculate_test.moc"
