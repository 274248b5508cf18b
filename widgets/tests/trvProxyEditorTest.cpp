/*
 * Runs the proxy settings dialog from the user's input to the settings file and back. The tests
 * fill in the dialog with real clicks and keys, press OK or Cancel, and then read the file's bytes
 * or build a new settings object, which loads what was saved. Message boxes and modal runs are
 * diverted to callbacks, so nothing waits for a user. Saving passes through a check of the port's
 * form, then of its range, and only then to the file.
 */
#include "trvProxyEditor.h"
#include "trvChangeProxySettings.h"
#include "trvProxyEditDialog.h"

#include "TestSupport.h"
#include "trvMessageBox.h"
#include "trvProxy.h"
#include "trvUserDataProtection.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using namespace trw;
using namespace trv;

namespace {

// Gives each test a start without a settings file, so that the dialog opens with defaults, and
// records the message boxes in Boxes.
class ProxyEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path comes from the settings class itself, so the tests look at the same file that
        // the dialog writes.
        FileName = TProxySettings().FileName();
        // A fatal failure here makes gtest skip the test body.
        ASSERT_FALSE(FileName.isEmpty());
        QFile::remove(FileName);
    }
    void TearDown() override { QFile::remove(FileName); }

    // A missing or unreadable file also gives an empty array, so a caller that compares contents
    // has to rule that out first.
    QByteArray FileBytes() const
    {
        QFile f(FileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Clicks near the left edge, on the box itself. The default point is the middle of the widget,
    // which may lie past the label, where a check box ignores clicks.
    static void ClickBox(TProxyEditor& D)
    {
        QTest::mouseClick(D.ProxyEnabledBox(), Qt::LeftButton, {},
                          QPoint(5, D.ProxyEnabledBox()->height() / 2));
    }

    // Fills the dialog as a user would: the edits are typed into while the
    // proxy is on (they are disabled while it is off), then the box is set.
    static void Type(TProxyEditor& D, bool On, const QString& Server, const QString& Port,
                     const QString& User, const QString& Password)
    {
        if (!D.ProxyEnabledBox()->isChecked())
            ClickBox(D);
        for (auto [edit, text] : {std::pair{D.ServerEdit(), Server}, std::pair{D.PortEdit(), Port},
                                  std::pair{D.UsernameEdit(), User}, std::pair{D.PasswordEdit(), Password}}) {
            edit->clear();
            QTest::keyClicks(edit, text);
            // Shows that the field takes any text as typed, so a bad port reaches the check behind
            // OK and isn't stopped at the keyboard.
            EXPECT_EQ(edit->text(), text);
        }
        if (!On)
            ClickBox(D);
    }

    // Declared before BoxScope, whose callback appends to it, and so destroyed after it.
    std::vector<TMsgBoxRequest> Boxes;
    TMsgBoxPresenterScope BoxScope{[this](const TMsgBoxRequest& R) {
        Boxes.push_back(R);
        // Answers each box as if OK had been pressed.
        return uint32_t(IDOK);
    }};
    QString FileName;
};

TEST_F(ProxyEditorTest, SettingsMakeTheRoundTripThroughTheFile)
{
    // Receives the dialog that ShowEditor would run modally, works it and hands back its result.
    // The cast to a reference throws if some other dialog turns up.
    TModalDialogRunnerScope runner([&](QDialog& D) {
        auto& editor = dynamic_cast<TProxyEditor&>(D);
        // ShowEditor was given no settings object, so the editor holds its own; compare the test
        // that passes one in.
        EXPECT_TRUE(editor.OwnsProxyObject());
        editor.show();
        EXPECT_FALSE(editor.ServerGroup()->isEnabled()); // defaults: proxy off
        EXPECT_EQ(editor.PortEdit()->text(), QStringLiteral("0"));
        Type(editor, true, QStringLiteral("proxy.example.net"), QStringLiteral("8080"), QStringLiteral("ann"),
             QStringLiteral("s3cret-Pw!"));
        QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
        return editor.result();
    });
    TProxyEditor::ShowEditor();
    EXPECT_TRUE(Boxes.empty());

    ASSERT_TRUE(QFile::exists(FileName));
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat st
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(FileName).constData(), &st), 0);
    // The mask drops the file type bits. What is left must be read and write for the owner alone,
    // as the file holds a password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray bytes = FileBytes();
    EXPECT_FALSE(bytes.contains("s3cret-Pw!"));
    // The server name is stored readable; finding it shows that the search above looked through
    // the right contents.
    EXPECT_TRUE(bytes.contains("proxy.example.net"));

    // A new object has nothing but the file to take its values from.
    TProxySettings reread;
    EXPECT_TRUE(reread.Enabled());
    EXPECT_EQ(reread.Server(), QStringLiteral("proxy.example.net"));
    EXPECT_EQ(reread.Port(), 8080);
    EXPECT_EQ(reread.Username(), QStringLiteral("ann"));
    EXPECT_EQ(reread.Password(), QStringLiteral("s3cret-Pw!"));

    // A new dialog shows the saved values, the server group enabled.
    TProxyEditor again;
    again.show();
    EXPECT_TRUE(again.ProxyEnabledBox()->isChecked());
    EXPECT_TRUE(again.ServerGroup()->isEnabled());
    EXPECT_EQ(again.PortEdit()->text(), QStringLiteral("8080"));
    EXPECT_EQ(again.PasswordEdit()->text(), QStringLiteral("s3cret-Pw!"));
    EXPECT_EQ(again.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Proxy"));
    EXPECT_EQ(again.size(), QSize(510, 244));
}

// A saved password whose key is gone shows as none, asks to be entered
// again and says why; typed again, it is saved and read back.
TEST_F(ProxyEditorTest, APasswordThatMustBeEnteredAgainShowsAsNoneAndSaysWhy)
{
    {
        TProxySettings saved;
        saved.SetEnabled(true);
        // The proxy is on, so OK will demand a port from 1 to 65535 later; the port saved here
        // meets that.
        saved.SetPort(8080);
        saved.SetUsername(QStringLiteral("ann"));
        saved.SetPassword(QStringLiteral("s3cret-Pw!"));
        saved.Save();
    }
    // Saving the password left a key file behind, or this removal would fail. Without the key the
    // stored password can't be recovered.
    ASSERT_TRUE(QFile::remove(TUserDataProtection::KeyFileName()));
    TProxyEditor editor;
    editor.show();
    EXPECT_EQ(editor.PasswordEdit()->text(), QString());
    EXPECT_EQ(editor.PasswordEdit()->placeholderText(), QStringLiteral("Enter it again"));
    EXPECT_EQ(
        editor.PasswordEdit()->toolTip(),
        QStringLiteral("Your saved proxy password must be entered again in the proxy settings: the per-user "
                       "key \"%1\" is not there.")
            .arg(TUserDataProtection::KeyFileName()));
    QTest::keyClicks(editor.PasswordEdit(), QStringLiteral("s3cret-Pw!"));
    QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
    EXPECT_TRUE(Boxes.empty());
    // Reads back although the earlier key was deleted, so the new save doesn't depend on it.
    EXPECT_EQ(TProxySettings().Password(), QStringLiteral("s3cret-Pw!"));
    // With a readable password on file the request to enter it again is gone.
    EXPECT_EQ(TProxyEditor().PasswordEdit()->placeholderText(), QString());
}

TEST_F(ProxyEditorTest, BadPortsAreRefusedAndChangeNothing)
{
    // Two checks are told apart here. The form of the number is checked with the proxy on or off,
    // so " 80" is refused even when off; the range counts only when it is on, so 0 and 70000 pass
    // when off. 2147483647 still fits a signed 32-bit integer and fails on range, while one more
    // is already invalid.
    struct Case
    {
        bool On;
        QString Port;
        QString Message; // empty: accepted
    };
    const QString invalid = QStringLiteral("Please enter a valid port number!");
    const QString range =
        QStringLiteral("The port must be a number from 1 to 65535 when a proxy server is used.");
    const Case cases[] = {
        {true, QStringLiteral("8.0"), invalid},
        {true, QStringLiteral("1E3"), invalid},
        {true, QStringLiteral("-5"), invalid},
        {true, QStringLiteral("99999999999"), invalid},
        {true, QStringLiteral("2147483648"), invalid},
        {false, QStringLiteral(" 80"), invalid},
        {true, QStringLiteral("0"), range},
        {true, QStringLiteral("65536"), range},
        {true, QStringLiteral("2147483647"), range},
        {false, QStringLiteral("0"), QString()},
        {false, QStringLiteral("70000"), QString()},
        {true, QStringLiteral("1"), QString()},
        {true, QStringLiteral("65535"), QString()},
        {true, QStringLiteral("8080"), QString()},
    };
    for (const Case& c : cases) {
        // Accepted cases leave a file behind; it has to go, or the check that a refused port
        // writes none would find the old one.
        QFile::remove(FileName);
        Boxes.clear();
        TProxyEditor editor;
        editor.show();
        Type(editor, c.On, QStringLiteral("host"), c.Port, QString(), QString());
        QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
        const std::string label = c.Port.toStdString() + (c.On ? " on" : " off");
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(Boxes.empty()) << label;
            EXPECT_EQ(editor.result(), QDialog::Accepted) << label;
            EXPECT_EQ(TProxySettings().Port(), c.Port.toInt()) << label;
        } else {
            // Fatal, because Boxes[0] is read next.
            ASSERT_EQ(Boxes.size(), 1u)
                << label << " typed as [" << editor.PortEdit()->text().toStdString() << "]";
            EXPECT_EQ(Boxes[0].Text, c.Message) << label;
            EXPECT_EQ(Boxes[0].Title, QStringLiteral("Port")) << label;
            EXPECT_NE(editor.result(), QDialog::Accepted) << label;
            EXPECT_FALSE(QFile::exists(FileName)) << label;
            // "host" was typed but hasn't reached the settings object, so a refusal comes before
            // any field is copied.
            EXPECT_EQ(editor.Proxy().Server(), QString()) << label;
        }
    }
}

TEST_F(ProxyEditorTest, AnEmptyPortBecomesZeroFirst)
{
    TProxyEditor editor;
    editor.show();
    Type(editor, false, QStringLiteral("h"), QString(), QString(), QString());
    // The first OK only fills in the 0 and keeps the dialog open, with no message and no file. The
    // second accepts it, since 0 is allowed while the proxy is off.
    QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
    EXPECT_EQ(editor.PortEdit()->text(), QStringLiteral("0"));
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(QFile::exists(FileName));
    QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(ProxyEditorTest, WithTheProxyOffTheGroupsAreGreyedButOKStillSaves)
{
    // The editor works on this object and doesn't own it, so it is declared first and outlives the
    // editor.
    TProxySettings proxy;
    TProxyEditor editor(proxy);
    EXPECT_FALSE(editor.OwnsProxyObject());
    editor.show();
    Type(editor, true, QStringLiteral("a.b"), QStringLiteral("3128"), QStringLiteral("u"),
         QStringLiteral("p"));
    EXPECT_TRUE(editor.LoginGroup()->isEnabled());
    EXPECT_EQ(editor.ServerEdit()->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Base));
    ClickBox(editor);
    EXPECT_FALSE(editor.ProxyEnabledBox()->isChecked());
    EXPECT_FALSE(editor.ServerGroup()->isEnabled());
    EXPECT_FALSE(editor.PasswordEdit()->isEnabled());
    // The disabled field takes the button colour as its background, in place of the usual base
    // colour tested above.
    EXPECT_EQ(editor.ServerEdit()->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Button));

    // Disabled fields still count: what was typed before the proxy went off is stored in the
    // object and the file.
    QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_FALSE(proxy.Enabled());
    EXPECT_EQ(proxy.Server(), QStringLiteral("a.b"));
    TProxySettings reread;
    EXPECT_FALSE(reread.Enabled());
    EXPECT_EQ(reread.Port(), 3128);
    EXPECT_EQ(reread.Username(), QStringLiteral("u"));
}

TEST_F(ProxyEditorTest, CancelLeavesTheSettingsAsTheyWere)
{
    IChangeProxySettingsPtr change = TChangeProxySettingsFactory::Create();
    // This already writes the file; its bytes are the reference for the comparison after both
    // cancels.
    change->UpdateSettings(true, QStringLiteral("first"), 8000, QStringLiteral("me"), QStringLiteral("pw"));
    const QByteArray before = FileBytes();
    // Without this, two failed reads would compare as equal.
    ASSERT_FALSE(before.isEmpty());
    // The brackets narrow the search to a plain element value; two letters alone could turn up by
    // chance.
    EXPECT_FALSE(before.contains(">pw<"));

    TModalDialogRunnerScope runner([&](QDialog& D) {
        auto& editor = dynamic_cast<TProxyEditor&>(D);
        editor.show();
        EXPECT_EQ(editor.ServerEdit()->text(), QStringLiteral("first"));
        // Each entry differs from what was saved, so a single one slipping through would change
        // the file. They would also pass the port check, which leaves Cancel as the reason nothing
        // is saved.
        Type(editor, false, QStringLiteral("second"), QStringLiteral("1"), QString(), QString());
        QTest::mouseClick(editor.CancelButton(), Qt::LeftButton);
        return editor.result();
    });
    // The dialog is opened by two routes, here and through TProxyEditDialog below, and the one
    // runner cancels both.
    change->RequestChangesAndSave();
    TProxySettings proxy;
    EXPECT_FALSE(TProxyEditDialog().Execute(proxy));
    EXPECT_EQ(proxy.Server(), QStringLiteral("first"));
    EXPECT_EQ(FileBytes(), before);
    // Released before the last reading, so that anything written on its destruction would show as
    // well.
    change.reset();
    TProxySettings reread;
    EXPECT_TRUE(reread.Enabled());
    EXPECT_EQ(reread.Server(), QStringLiteral("first"));
    EXPECT_EQ(reread.Password(), QStringLiteral("pw"));
}

} // namespace

namespace {

TEST_F(ProxyEditorTest, AFailedSaveIsShownAndTheDialogStaysOpen)
{
    // A folder where the file should be makes the write fail.
    ASSERT_TRUE(QDir().mkpath(FileName));
    TProxyEditor editor;
    editor.show();
    // The port is valid, so the one box expected can only come from the failed write.
    Type(editor, true, QStringLiteral("h"), QStringLiteral("8080"), QString(), QString());
    QTest::mouseClick(editor.OKButton(), Qt::LeftButton);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("The proxy settings could not be written"));
    // Why, below it.
    EXPECT_EQ(Boxes[0].Detail,
              QStringLiteral("Cannot create file \"%1\". Filename refers to a directory").arg(FileName));
    // The dialog isn't accepted and stays visible, so the entries aren't lost with it.
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_TRUE(editor.isVisible());
    // TearDown uses QFile::remove, which doesn't delete folders, so the test has to clear this one
    // itself.
    ASSERT_TRUE(QDir(FileName).removeRecursively());
}

} // namespace
