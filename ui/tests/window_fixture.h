#pragma once

#include "ui/form1.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace pelorin::ui::testing {

// What a message box showed before the test answered it.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// One shown, active Form1 per test, with a watchdog: a modal box the test
// did not ask for is noted and closed, so the suite fails instead of
// hanging on it.
class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();

    Form1& Window() { return *window_; }
    QLineEdit* Field(const char* name) const { return window_->Field(name); }
    void Type(const char* field, const QString& text);

    // Clicks Calculate; if a box opens, it is read and answered with OK.
    void ClickCalculate();
    const std::optional<BoxSeen>& LastBox() const { return box_; }

    // Non-empty when a box appeared that no click asked for.
    QString UnexpectedBox() const { return unexpected_; }

private:
    void Watch();

    std::unique_ptr<Form1> window_;
    QTimer watchdog_;
    bool expectingBox_ = false;
    std::optional<BoxSeen> box_;
    QString unexpected_;
};

// The base of every window test: a fresh window for each test function, and
// a failure for any message box the test did not ask for.
class WindowTestCase : public QObject {
    Q_OBJECT

protected:
    WindowFixture& Fixture() const { return *fixture_; }

protected slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup()
    {
        const QString unexpected = fixture_->UnexpectedBox();
        fixture_.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable("unexpected box: " + unexpected));
    }

private:
    std::unique_ptr<WindowFixture> fixture_;
};

} // namespace pelorin::ui::testing

// Forces the offscreen platform unless one is chosen, so tests never need a
// display.
#define PELORIN_GUI_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {                                      \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        }                                                                                          \
        QApplication application(argc, argv);                                                      \
        TestClass tests;                                                                           \
        return QTest::qExec(&tests, argc, argv);                                                   \
    }
