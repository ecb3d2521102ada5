#include "generatebutton.h"

#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace GenerateButton {

QString pressExpectingError(QAbstractButton* button) {
    ModalHelper modal;
    modal.pressButton("OK");
    button->click();
    EXPECT_TRUE(modal.allAnswered());
    const ModalHelper::Window box = modal.seen(0);
    EXPECT_EQ(box.className, "QMessageBox");
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    return box.text;
}

void pressExpectingNoError(QAbstractButton* button) {
    ModalHelper modal(std::chrono::seconds(2));
    button->click();
    EXPECT_TRUE(modal.seen().isEmpty()) << modal.seen(0).text.toStdString();
}

} // namespace GenerateButton
