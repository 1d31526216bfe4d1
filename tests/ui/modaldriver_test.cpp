// Every window test leans on the modal driver to play the user. A dialog its action leaves open
// (a wrong password typed, say, and the dialog stays up as it should) must fail that test within
// seconds, not hang the test program until the run's time limit.
#include "ui/support/modaldriver.h"

#include <QDialog>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ModalDriver, ADialogLeftOpenByItsActionFailsTheTestInsteadOfHanging)
{
    QDialog dialog;
    dialog.setWindowTitle("Enter password");
    int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            vexa::test::ModalDriver driver;
            driver.OnNextDialog<QDialog>([](QDialog &) {}); // types nothing, closes nothing
            result = dialog.exec();
        },
        "\"Enter password\" was left open after its action");
    EXPECT_EQ(result, QDialog::Rejected);
}
