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

    // A blank in a number is named; the advice on writing a number stays as
    // it is, and the blanks allowed around a number say nothing of blanks.
    void a_blank_in_a_number_is_named_in_the_message_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("hint");

        const QString frequencyAdvice =
            "The operating frequency is not a number. Type it in MHz, such as 10000.";
        QTest::newRow("thousands grouped with a blank")
            << "FreqTextbox"
            << "10 000" << frequencyAdvice
            << "The operating frequency has a blank in it: type the number without blanks.";
        QTest::newRow("blank after the decimal point")
            << "WideTextbox"
            << " 0. 9 "
            << "The internal wide dimension of the waveguide is not a number."
            << "The internal wide dimension of the waveguide has a blank in it";
        // Pasted from text that groups thousands with a no-break space.
        QTest::newRow("no-break space") << "SlotsTextbox" << QString::fromUtf8("1\u00a0000")
                                        << "The number of slots is not a number."
                                        << "The number of slots has a blank in it";
        QTest::newRow("no-break space before the number")
            << "FreqTextbox" << QString::fromUtf8("\u00a010000") << frequencyAdvice
            << "The operating frequency has a blank in it";
        QTest::newRow("narrow no-break space")
            << "NarrowTextbox" << QString::fromUtf8("0.4\u202f0")
            << "The internal narrow dimension of the waveguide is not a number."
            << "The internal narrow dimension of the waveguide has a blank in it";
        QTest::newRow("blanks only around a decimal comma")
            << "FreqTextbox"
            << "  10000,5  " << frequencyAdvice << "";
        QTest::newRow("a letter, no blank") << "FreqTextbox"
                                            << "10000x" << frequencyAdvice << "";
    }

    void a_blank_in_a_number_is_named_in_the_message()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, advice);
        QFETCH(QString, hint);

        Enter("10", "0.9", "0.4", "10000");
        Fixture().Type(qPrintable(field), typed);
        Fixture().ClickCalculate();

        QVERIFY2(Fixture().LastBox().has_value(), "no message box");
        const QString text = Fixture().LastBox()->text;
        QVERIFY2(text.startsWith(advice), qPrintable(text));
        if (hint.isEmpty()) {
            QVERIFY2(!text.contains("blank"), qPrintable(text));
        } else {
            QVERIFY2(text.contains(hint), qPrintable(text));
        }
        QCOMPARE(Fixture().Field(qPrintable(field))->text(), typed); // never corrected for them
        QTRY_COMPARE(QApplication::focusWidget(), Fixture().Field(qPrintable(field)));
    }
};

PELORIN_GUI_TEST_MAIN(CalculateTest)
#include "calculate_test.moc"
