/*
 * Tests the templates icon, which stores the values of bound controls under a name and puts them
 * back, and a row of icons that open web pages. Menu actions are triggered directly. Dialogs,
 * message boxes and the opening of pages go to handlers installed by the tests, so nothing waits
 * for a user. Template values travel from the controls through the binder into the collection and
 * the XML file, and the tests read that file through a second store to see what was really
 * written. The icon lists templates once its store, collection and binder are all set.
 */
#include "trvUIBookmarkImage.h"
#include "trvFlEdit.h"
#include "trwAddTemplateForm.h"
#include "trwSocialIcons.h"

#include "TestSupport.h"
#include "trvMessageBox.h"
#include "trvOpenUrl.h"
#include "trvUIBookmarkXMLDb.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace trw;

namespace {

// A separator becomes "-", so a whole menu can be compared with one list. An entry that opens a
// submenu is listed by its own text.
QStringList MenuTexts(QMenu* Menu)
{
    QStringList Texts;
    for (QAction* Action : Menu->actions())
        Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
    return Texts;
}

// Entries that open a submenu are passed over, because triggering them would not run a command.
// The first match wins, and null means there was none.
QAction* ActionNamed(QMenu* Menu, const QString& Text)
{
    for (QAction* Action : Menu->actions())
        if (Action->text() == Text && !Action->menu())
            return Action;
    return nullptr;
}

// The text must match with its mnemonic sign, as in "&OK". The result is null when no button has
// it.
QPushButton* ButtonNamed(QDialog& Dialog, const QString& Text)
{
    for (QPushButton* Button : Dialog.findChildren<QPushButton*>())
        if (Button->text() == Text)
            return Button;
    return nullptr;
}

// A dialog with three bound controls, a bookmark store in a file, and the
// templates icon over them.
class TemplatesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Path = Folder.filePath("templates.xml");
        Name = new QLineEdit(&Window);
        // The object names serve as the keys of the stored values: the tests later look up "name"
        // and "rate".
        Name->setObjectName("name");
        Flag = new QCheckBox(&Window);
        Flag->setObjectName("flag");
        Rate = new TFloatEdit(&Window);
        Rate->setObjectName("rate");
        Rate->SetDigits(2);

        auto Adapters = trv::TUIBookmarkValueAdapters::Create();
        // The float edit's adapter is added to the set before the binder receives the set and the
        // controls.
        Adapters->Add(std::make_shared<TFloatEditUIBookmarkValueAdapter>());
        Binder = trv::TUIBookmarkBinderFactory::GetObject();
        Binder->SetAdapters(Adapters);
        // The casts give the braced list one element type, which the loop needs to deduce it from
        // three different classes.
        for (QWidget* Control :
             {static_cast<QWidget*>(Name), static_cast<QWidget*>(Flag), static_cast<QWidget*>(Rate)})
            Binder->Add(Control);
        Db = trv::TUIBookmarkXMLDbFactory::GetObject();
        // The folder is new, so this loads from a path where no file exists yet. Loading must not
        // create one, as the cancel test checks.
        Db->Load(Path);
        Collection = Db->GetCollection("Forecast");
        Image = new TUIBookmarkImage(&Window);
        Image->resize(24, 24);
    }

    void Show(const QString& Text, bool Checked, long double Value)
    {
        Name->setText(Text);
        Flag->setChecked(Checked);
        Rate->SetValue(Value);
    }

    // Hands over all three parts the icon needs before it lists templates. The test of the
    // incomplete states sets them one by one instead.
    void Connect()
    {
        Image->SetDb(Db);
        Image->SetCollection(Collection);
        Image->SetBinder(Binder);
    }

    // Adds a template through the dialog, answering it with the names given
    // in turn; returns the texts of the boxes it showed.
    QStringList AddThroughDialog(const QStringList& Names)
    {
        QStringList Boxes;
        // Both scopes hold references to locals of this function and end with it, so they do not
        // outlast what they refer to.
        trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& R) {
            Boxes << R.Title + ": " + R.Text;
            return trv::IDOK;
        });
        trv::TModalDialogRunnerScope Runner([&](QDialog& Dialog) {
            auto* Form = dynamic_cast<TAddTemplateForm*>(&Dialog);
            EXPECT_NE(Form, nullptr);
            EXPECT_EQ(Dialog.windowTitle(), "Add template");
            // A refused name leaves the dialog unaccepted and the loop tries the next one. With ""
            // and "  " the first brings up a box and the second is accepted, so one box text is
            // returned.
            for (const QString& Text : Names) {
                Form->edTemplateName->setText(Text);
                QTest::mouseClick(ButtonNamed(Dialog, "&OK"), Qt::LeftButton);
                if (Dialog.result() == QDialog::Accepted)
                    break;
            }
            return Dialog.result();
        });
        // The trigger runs the dialog to its end before it returns, so Boxes is complete on the
        // next line.
        ActionNamed(Image->Popup(), "Add template...")->trigger();
        return Boxes;
    }

    // The templates as stored in the file.
    trv::IUIBookmarkCollectionPtr Stored()
    {
        // A second store reads the file, so the result shows what was saved and not what Db holds
        // in memory.
        auto Reloaded = trv::TUIBookmarkXMLDbFactory::GetObject();
        Reloaded->Load(Path);
        return Reloaded->GetCollection("Forecast");
    }

    // Members are destroyed in reverse order, so the folder is deleted from disk after the window
    // and the store pointers are gone.
    QTemporaryDir Folder;
    QString Path;
    QWidget Window;
    // These controls, like Image, are children of Window, which deletes them.
    QLineEdit* Name = nullptr;
    QCheckBox* Flag = nullptr;
    TFloatEdit* Rate = nullptr;
    trv::IUIBookmarkBinderPtr Binder;
    trv::IUIBookmarkDbPtr Db;
    trv::IUIBookmarkCollectionPtr Collection;
    TUIBookmarkImage* Image = nullptr;
};

// Template names follow these five entries, so the first one stands at index 5 of the menu.
const QStringList FixedItems = {"Add template...", "-", "Delete template...", "Update template...", "-"};

} // namespace

TEST_F(TemplatesFixture, UntilAllThreeAreSetOnlyTheFixedItemsShow)
{
    auto Template = trv::TUIBookmarkFactory::GetObject();
    Template->SetName("kept");
    Collection->Add(Template);
    EXPECT_FALSE(Image->isVisible());
    EXPECT_EQ(Image->toolTip(), "Templates");
    Image->SetDb(Db);
    Image->SetCollection(Collection);
    // The collection already holds "kept", but without a binder it must not be listed.
    EXPECT_EQ(MenuTexts(Image->Popup()), FixedItems);
    EXPECT_EQ(MenuTexts(Image->DeleteMenu()), QStringList({"None"}));
    // The "None" placeholder is disabled, so it cannot be chosen as a template.
    EXPECT_FALSE(Image->UpdateMenu()->actions()[0]->isEnabled());
    Image->SetBinder(Binder);
    EXPECT_EQ(MenuTexts(Image->Popup()), FixedItems + QStringList({"kept"}));
    EXPECT_EQ(MenuTexts(Image->DeleteMenu()), QStringList({"kept"}));
    EXPECT_EQ(MenuTexts(Image->UpdateMenu()), QStringList({"kept"}));
}

TEST_F(TemplatesFixture, TemplatesAreStoredAppliedUpdatedAndDeleted)
{
    Connect();
    int Applied = 0;
    Image->OnBookmarkClick = [&](void* Sender) {
        EXPECT_EQ(Sender, Image);
        ++Applied;
    };

    // An empty name is refused and the dialog stays; blanks are a name.
    Show("Auckland", true, 2.5L);
    EXPECT_EQ(AddThroughDialog({"", "  "}), QStringList({"Name: Please enter a name"}));
    ASSERT_EQ(Collection->Count(), 1);
    EXPECT_EQ(Collection->GetItem(0)->GetName(), "  ");
    Show("Dunedin", false, 7.25L);
    EXPECT_TRUE(AddThroughDialog({"south"}).isEmpty());
    EXPECT_EQ(MenuTexts(Image->Popup()), FixedItems + QStringList({"  ", "south"}));
    // A template's entry carries its index in the collection: the blank name has 0 and "south" has
    // 1.
    EXPECT_EQ(Image->Popup()->actions().last()->data().toInt(), 1);

    // Both are in the file at once.
    auto File = Stored();
    ASSERT_EQ(File->Count(), 2);
    EXPECT_EQ(File->GetItem(0)->GetValues().value("name"), "Auckland");
    EXPECT_EQ(File->GetItem(1)->GetValues().value("rate"), "7.25");

    // Applying one puts its values back into the controls.
    Show("", false, 0);
    // The controls were cleared just before, so the values read next can come only from the
    // template.
    ActionNamed(Image->Popup(), "  ")->trigger();
    EXPECT_EQ(Name->text(), "Auckland");
    EXPECT_TRUE(Flag->isChecked());
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(static_cast<double>(Rate->Value()), 2.5);
    EXPECT_EQ(Applied, 1);

    // Updating overwrites it with the current values, in the file too.
    Show("Wellington", false, 1.5L);
    ActionNamed(Image->UpdateMenu(), "  ")->trigger();
    EXPECT_EQ(Stored()->GetItem(0)->GetValues().value("name"), "Wellington");
    // The neighbouring template must keep its values when the first is overwritten.
    EXPECT_EQ(Stored()->GetItem(1)->GetValues().value("name"), "Dunedin");

    // Deleting removes it from the menu and the file; the last one leaves
    // "None".
    ActionNamed(Image->DeleteMenu(), "  ")->trigger();
    EXPECT_EQ(MenuTexts(Image->Popup()), FixedItems + QStringList({"south"}));
    EXPECT_EQ(Stored()->Count(), 1);
    // Removing the blank name moves "south" from index 1 to 0, and its entry must still apply the
    // right values.
    ActionNamed(Image->Popup(), "south")->trigger();
    EXPECT_EQ(Name->text(), "Dunedin");
    ActionNamed(Image->DeleteMenu(), "south")->trigger();
    EXPECT_EQ(MenuTexts(Image->Popup()), FixedItems);
    EXPECT_EQ(MenuTexts(Image->DeleteMenu()), QStringList({"None"}));
    EXPECT_EQ(MenuTexts(Image->UpdateMenu()), QStringList({"None"}));
    EXPECT_EQ(Stored()->Count(), 0);
}

TEST_F(TemplatesFixture, CancellingTheDialogAddsNothing)
{
    Connect();
    trv::TModalDialogRunnerScope Runner([](QDialog& Dialog) {
        QTest::mouseClick(ButtonNamed(Dialog, "&Cancel"), Qt::LeftButton);
        return Dialog.result();
    });
    ActionNamed(Image->Popup(), "Add template...")->trigger();
    EXPECT_EQ(Collection->Count(), 0);
    // Cancelling must not write at all, not even an empty store.
    EXPECT_FALSE(QFile::exists(Path));
}

TEST_F(TemplatesFixture, StarIconFillsTheControlAndAPressOpensTheMenu)
{
    Connect();
    Image->resize(40, 40);
    Window.resize(100, 100);
    Image->show();
    Window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&Window));
    const QImage Icon = trwtest::Grab(*Image);
    // The icon is drawn at the control's current size, not at the 24 x 24 set by the fixture.
    EXPECT_EQ(Image->Icon().size(), QSize(40, 40));
    // Inside the star (its centre lies at about (50, 55) of 100) and outside
    // it (a top corner).
    EXPECT_EQ(Icon.pixel(20, 22), qRgb(240, 226, 141));
    // At 40 pixels the star's centre (50, 55) of 100 scales to (20, 22). The corner must match
    // neither of the two colours compared.
    EXPECT_NE(Icon.pixel(2, 2), qRgb(240, 226, 141));
    EXPECT_NE(Icon.pixel(2, 2), qRgb(185, 163, 24));
    // The press alone opens the menu, without a release, and the right button works too.
    QTest::mousePress(Image, Qt::RightButton);
    EXPECT_TRUE(Image->Popup()->isVisible());
    Image->Popup()->close();
}

TEST(SocialIconsTest, OnlyWebAddressesOpen)
{
    struct Case
    {
        QString Address;
        bool Opens;
    } Cases[] = {
        {"https://www.example.com/channel/forecast", true},
        {"http://example.com/page", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const Case& C : Cases) {
        // Each case gets new icons and an empty list, so no address carries over.
        TSocialIcons Icons;
        QList<QUrl> Opened;
        // The handler takes the address in place of a browser and reports success by returning
        // true.
        Icons.SetUrlOpener([&](const QUrl& Url) {
            Opened << Url;
            return true;
        });
        Icons.SetTwitterUrl(C.Address);
        QTest::mouseClick(Icons.imgTwitter, Qt::LeftButton);
        // Letter case in the scheme does not matter. Other schemes, plain paths, an empty text and
        // an address without a host must not reach the handler.
        EXPECT_EQ(Opened.size(), C.Opens ? 1 : 0) << C.Address.toStdString();
    }
}

TEST(SocialIconsTest, EachImageOpensItsOwnAddress)
{
    QWidget Container;
    TSocialIcons* Icons = TSocialIcons::CreateControl(&Container);
    EXPECT_EQ(Icons->parentWidget(), &Container);
    // Three images of 32 pixels with two gaps of 4 make a width of 104, which puts them at 0, 36
    // and 72.
    EXPECT_EQ(Icons->geometry(), QRect(0, 0, 104, 32));
    EXPECT_EQ(Icons->imgYoutube->geometry(), QRect(0, 0, 32, 32));
    EXPECT_EQ(Icons->imgFacebook->geometry(), QRect(36, 0, 32, 32));
    EXPECT_EQ(Icons->imgTwitter->geometry(), QRect(72, 0, 32, 32));
    EXPECT_EQ(Icons->imgFacebook->cursor().shape(), Qt::PointingHandCursor);
    QStringList Opened;
    Icons->SetUrlOpener([&](const QUrl& Url) {
        Opened << Url.toString();
        return true;
    });
    Icons->SetYoutubeUrl("https://video.example/maker");
    Icons->SetFacebookUrl("https://social.example/maker");
    Icons->SetTwitterUrl("https://feed.example/maker");
    // The click order differs from the order on screen, so swapped addresses would show in the
    // list.
    for (QLabel* Image : {Icons->imgTwitter, Icons->imgYoutube, Icons->imgFacebook})
        QTest::mouseClick(Image, Qt::LeftButton);
    EXPECT_EQ(Opened, QStringList({"https://feed.example/maker", "https://video.example/maker",
                                   "https://social.example/maker"}));
}

TEST(SocialIconsTest, WithoutABrowserAClickSaysWhichPageDidNotOpen)
{
    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& R) {
        Boxes << R.Title + "|" + R.Text;
        return uint32_t(trv::IDOK);
    });
    int Handed = 0;
    // No opener is set on the icons here, so the click goes to the desktop opener that this scope
    // replaces. Returning false stands for a browser that could not be started.
    trv::TDesktopUrlOpenerScope NoBrowser([&](const QUrl&) {
        ++Handed;
        return false;
    });
    TSocialIcons Icons;
    Icons.SetYoutubeUrl("https://video.example/maker");
    QTest::mouseClick(Icons.imgYoutube, Qt::LeftButton);
    EXPECT_EQ(Handed, 1);
    EXPECT_EQ(
        Boxes,
        QStringList(
            {"Web page|No web browser could be started to show this page:\nhttps://video.example/maker"}));
}
