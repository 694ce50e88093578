#include "window_fixture.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

namespace pelorin::ui::testing {

WindowFixture::WindowFixture() : window_(std::make_unique<Form1>())
{
    window_->show();
    // The platform may activate a newly shown window a little later; let
    // that land before the test sends keys.
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get())) {
        qWarning("Form1 did not become active");
    }
    QObject::connect(&watchdog_, &QTimer::timeout, [this] { Watch(); });
    watchdog_.start(20);
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::Type(const char* field, const QString& text)
{
    Field(field)->setText(text);
}

void WindowFixture::ClickCalculate()
{
    box_.reset();
    expectingBox_ = true;
    QTest::mouseClick(window_->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    expectingBox_ = false;
}

void WindowFixture::Watch()
{
    auto* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (expectingBox_ && box != nullptr && !box_) {
        box_ = BoxSeen{box->windowTitle(), box->text(), box->icon()};
        box->button(QMessageBox::Ok)->click();
        return;
    }
    unexpected_ = modal->windowTitle() + ": " + (box ? box->text() : QString());
    modal->close();
}

} // namespace pelorin::ui::testing
