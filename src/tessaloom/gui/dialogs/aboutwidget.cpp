#include "tessaloom/gui/dialogs/aboutwidget.h"

#include "ui_aboutwidget.h"

#include "common/config.h"

#include <QDate>

namespace {
const QString WebAddress = QStringLiteral("https://marrowfield.example/");
const QString WebHost = QStringLiteral("marrowfield.example");
constexpr int FirstYear = 2016;
} // namespace

AboutWidget::AboutWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::AboutWidget>()) {
    ui->setupUi(this);
    updateView();
    ui->tabWidget->setCurrentWidget(ui->creditsTab);
}

AboutWidget::~AboutWidget() = default;

void AboutWidget::updateView() {
    const Version version = Config::getVersion();
    ui->topLeftLabel->setText(tr("Version: %1<br/>").arg(version.getStandardVersion()) +
                              tr("Date: %1").arg(QString()));
    ui->topRightLabel->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(WebAddress, WebHost));
    const int year = QDate::currentDate().year();
    ui->bottomRightLabel->setText(tr("Copyright &copy; %1-%2 Marrowfield. All rights reserved.")
                                      .arg(QString::number(FirstYear), QString::number(year)));
}
