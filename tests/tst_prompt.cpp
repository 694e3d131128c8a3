#include "platform/Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(PromptButton)

using Buttons = QList<QMessageBox::StandardButton>;

// Drives the real message boxes: a queued call finds the box once it is up and answers it.
class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("pairs") << "Text Files [*.txt]|*.txt;*.me|All Files... [*.*]|*.*"
                               << "Text Files [*.txt] (*.txt *.me);;All Files... [*.*] (*.*)";
        QTest::newRow("description without patterns dropped") << "Text|*.txt|Odd" << "Text (*.txt)";
        QTest::newRow("empty") << "" << "";
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        QTEST(qtFileFilter(filter), "qt");
    }

    void realMessageBox_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<Buttons>("shown");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("press"); // a standard button, or NoButton for Escape
        QTest::addColumn<PromptButton>("answer");

        const auto Ok = QMessageBox::Ok;
        const auto Cancel = QMessageBox::Cancel;
        QTest::newRow("OK and Cancel, OK pressed")
            << int(PromptButton::Ok | PromptButton::Cancel) << Buttons{Ok, Cancel} << int(Ok)
            << int(Ok) << PromptButton::Ok;
        QTest::newRow("OK and Cancel, Escape")
            << int(PromptButton::Ok | PromptButton::Cancel) << Buttons{Ok, Cancel} << int(Ok)
            << int(QMessageBox::NoButton) << PromptButton::Cancel;
        QTest::newRow("Yes, No and Cancel, No pressed")
            << int(PromptButton::Yes | PromptButton::No | PromptButton::Cancel)
            << Buttons{QMessageBox::Yes, QMessageBox::No, Cancel} << int(QMessageBox::Yes)
            << int(QMessageBox::No) << PromptButton::No;
        QTest::newRow("OK alone, Escape") << int(PromptButton::Ok) << Buttons{Ok} << int(Ok)
                                          << int(QMessageBox::NoButton) << PromptButton::Ok;
    }

    void realMessageBox()
    {
        // The real boxes, in place of the strict prompter of every test program.
        Prompter *const strict = setPrompter(nullptr);
        const auto restore = qScopeGuard([strict] { setPrompter(strict); });
        QFETCH(int, buttons);
        QFETCH(int, press);
        QString caption, text;
        Buttons shown;
        int defaultButton = QMessageBox::NoButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                // Not modal: close whatever box is up so the test fails instead of hanging.
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (auto *stray = qobject_cast<QMessageBox *>(widget))
                        stray->done(0);
                }
                return;
            }
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                shown.append(box->standardButton(button));
            defaultButton = box->standardButton(box->defaultButton());
            if (press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });

        const PromptButton answer = showMessage("Caption:", "first\rsecond", PromptIcon::Question,
                                                PromptButtons::fromInt(buttons));

        QCOMPARE(caption, "Caption:");
        QCOMPARE(text, "first\nsecond");
        QCOMPARE(icon, QMessageBox::Question);
        std::sort(shown.begin(), shown.end());
        QTEST(shown, "shown");
        QTEST(defaultButton, "defaultButton");
        QTEST(answer, "answer");
    }
};

QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
