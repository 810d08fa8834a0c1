// The program password: the log-in window in front of the main window once a run, and
// the password window that sets, changes and removes the password in the Options row.

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "catalogue/main_window.h"
#include "catalogue/temporary_files.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/handlers.h"
#include "platform/ui/input.h"
#include "platform/ui/testing.h"
#include "shell/login_window.h"
#include "shell/password_hash.h"
#include "shell/password_window.h"
#include "shell/module1.h"
#include "support/program_folder_test.h"

namespace {

using Stored = std::optional<std::string>;  // nullopt: the field holds no value

// The key passed to db::Connection::openFile each time a helper opens the catalogue itself.
constexpr const char* kKey = "480517362904";
// 100 characters with apostrophes and quotes in them, as typed into a full box.
const std::string kLongPassword = "it's \"mine\"; " + std::string(87, 'x');

// The field holds a hash of `password` and nothing of it in plain text.
::testing::AssertionResult isHashOf(const Stored& stored, const std::string& password) {
    // Checked in order: a value is present, it is recognised as a hash, it does not hold the
    // password as a substring, and the program's own comparison accepts the password. The first
    // failure names its reason.
    if (!stored) return ::testing::AssertionFailure() << "no value";
    const QString text = QString::fromStdString(*stored);
    if (!Module1::IsPasswordHash(text)) return ::testing::AssertionFailure() << *stored << " is no hash";
    if (stored->find(password) != std::string::npos)
        return ::testing::AssertionFailure() << *stored << " holds the password";
    if (!Module1::PasswordMatchesStored(text, QString::fromStdString(password)))
        return ::testing::AssertionFailure() << *stored << " is not a hash of " << password;
    return ::testing::AssertionSuccess();
}

// Each test gets a program folder with a one-row catalogue and a cheap hash count; helpers plant,
// read and act on the Options row's ProgramPassword.
class ProgramPassword : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The sanitizers make the program's count take seconds a hash.
        Module1::testing::setPasswordHashIterations(1000);
        // Every test starts with one catalogue row, whose Options row the helpers read and write.
        makeCatalogueWithRows(1);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the hash count first, then the base fixture.
        Module1::testing::setPasswordHashIterations(0);
        ProgramFolderTest::TearDown();
    }

    // Writes through its own connection: nullopt stores a null, and a string is stored as given
    // with no hashing, so tests can plant plain-text rows.
    void store(const Stored& password) {
        db::Connection connection = db::Connection::openFile(catalogue(), kKey);
        db::Recordset options;
        options.open(connection.share(), "Select * from Options");
        options.field("ProgramPassword").setValue(password ? db::Value(*password) : db::Value());
        options.update();
    }

    // The field as a new run finds it: every window is gone and the file is opened anew.
    Stored storedInFile() {
        // Restarting first closes every window and the program's connection, so the value read is
        // what reached the file, not what a window still holds.
        restartProgram();
        EXPECT_FALSE(db::isConnectionOpen(catalogue()));
        db::Connection connection = db::Connection::openFile(catalogue(), kKey);
        db::Recordset options;
        options.open(connection.share(), "Select * from Options");
        const db::Value value = options.field("ProgramPassword").value();
        return value.isNull() ? Stored() : Stored(value.text());
    }

    void execute(const char* sql) {
        db::Connection connection = db::Connection::openFile(catalogue(), kKey);
        // An ASSERT in a void helper only returns from the helper; the calling test goes on.
        ASSERT_EQ(sqlite3_exec(connection.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // A run whose main window is open: the stored password already given.
    Form1& startLoggedIn(const Stored& password) {
        // Setting SessionPassword before the run is what skips the log-in window, as the load
        // cases show for any non-empty session password.
        store(password);
        Module1::SessionPassword = QString::fromStdString(password.value_or(""));
        EXPECT_FALSE(runMain());
        EXPECT_TRUE(ui::forms<Form1>().Visible());
        return ui::forms<Form1>();
    }

    // Opens the password window from the File menu, lets `act` work in it, then closes it
    // as the user would when it is still open.
    void inPasswordWindow(Form1& main, const std::function<void(Form4&)>& act) {
        bool opened = false;
        // Runs in place of the modal loop, inside the menu call; both boxes start empty each time
        // the window opens.
        ui::testing::setModalHandler([&](ui::Form& form) {
            auto& window = dynamic_cast<Form4&>(form);
            opened = true;
            EXPECT_EQ(window.Text1->Text(), "");
            EXPECT_EQ(window.Text2->Text(), "");
            act(window);
            // Cancel closes the window if act left it open, so the menu call can return.
            if (ui::isLoaded<Form4>()) window.Command2_Click();
        });
        main.Label7_Click(2);
        // Cleared so that a later modal window does not reach this lambda and its references to
        // locals that are gone by then.
        ui::testing::setModalHandler(nullptr);
        EXPECT_TRUE(opened);
    }
};

TEST_F(ProgramPassword, TheMainWindowLoadAsksOnlyWhileAPasswordIsStoredAndNoneGivenInThisRun) {
    // Nothing stored, or an empty string, asks for nothing. A stored password with no session
    // password shows the log-in and hides the main window. Any session password, even a different
    // one, skips the log-in and is replaced by the stored one. With the thumbnails window open,
    // the main window stays hidden either way.
    const struct {
        Stored stored;
        QString session;
        bool thumbnailsOpen;
        bool logIn, mainVisible;
        QString sessionAfter;
    } cases[] = {
        {std::nullopt, "", false, false, true, ""},
        {"", "", false, false, true, ""},
        {"Secret", "", false, true, false, "Secret"},
        {"Secret", "Earlier", false, false, true, "Secret"},
        {std::nullopt, "", true, false, false, ""},
        {"Secret", "", true, true, false, "Secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<null>") + " / " + c.session.toStdString());
        restartProgram();
        store(c.stored);
        Module1::SessionPassword = c.session;
        Module1::ThumbnailsWindowOpen = c.thumbnailsOpen;

        ASSERT_FALSE(runMain());

        ASSERT_TRUE(ui::isLoaded<Form1>());
        EXPECT_EQ(ui::forms<Form1>().Visible(), c.mainVisible);
        EXPECT_EQ(ui::isLoaded<Form3>() && ui::forms<Form3>().Visible(), c.logIn);
        EXPECT_EQ(Module1::SessionPassword, c.sessionAfter) << "kept before anything was typed";
        // In every case the program is left set to quit when the main window unloads.
        EXPECT_TRUE(Module1::QuitOnMainWindowUnload);
    }
}

TEST_F(ProgramPassword, LogInRefusesAnythingButTheExactPasswordWithoutAMessage) {
    store("Secret");
    ASSERT_FALSE(runMain());
    Form3& login = ui::forms<Form3>();
    Form1& main = ui::forms<Form1>();
    EXPECT_EQ(login.Caption(), "Log in");
    EXPECT_EQ(login.Label1->Caption(), "Enter Password");
    EXPECT_EQ(login.Text1->PasswordChar(), "*");
    EXPECT_FALSE(login.ControlBox());
    EXPECT_EQ(login.BackColor(), ui::RGB(50, 50, 50)) << "the main window's colour, before it was ever shown";
    EXPECT_EQ(login.Command1->BackColor(), login.BackColor());

    // Wrong case, a trailing space, a prefix and an empty box are refused alike: the box is
    // cleared and turns red, no message appears and the main window stays hidden.
    for (const char* wrong : {"secret", "SECRET", "Secret ", "Secre", ""}) {
        login.Text1->setText(wrong);
        login.Command1_Click();
        EXPECT_EQ(login.Text1->Text(), "") << wrong;
        EXPECT_EQ(login.Text1->BackColor(), ui::RGB(128, 0, 0)) << wrong;
        EXPECT_EQ(login.Text1->ForeColor(), ui::RGB(227, 227, 251)) << wrong;
        EXPECT_TRUE(login.Visible()) << wrong;
        EXPECT_FALSE(main.Visible()) << wrong;
    }
    EXPECT_TRUE(services.msgBoxes.empty());

    // Enter in the box presses "Ok".
    QTest::keyClicks(login.Text1->editor(), "Secret");
    QTest::keyClick(login.Text1->editor(), Qt::Key_Return);
    EXPECT_TRUE(main.Visible());
    EXPECT_FALSE(ui::isLoaded<Form3>());
    EXPECT_FALSE(ui::programEnded());

    // Later loads of the main window in this run do not ask again.
    Module1::QuitOnMainWindowUnload = false;
    // QuitOnMainWindowUnload is cleared first, since otherwise unloading the main window to reload
    // it would end the program.
    Module1::ReloadMainWindow();
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_FALSE(ui::isLoaded<Form3>());
}

// An older catalogue keeps the password in plain text: it still logs in, once, and is
// then replaced by its hash; a hashed row is compared through the hash and left alone.
TEST_F(ProgramPassword, LogInThroughTheHashAndAPlainTextRowIsReplacedByItsHash) {
    // Each row form gets a fresh program and its own log-ins.
    for (bool plainText : {true, false}) {
        SCOPED_TRACE(plainText ? "plain text" : "hash");
        restartProgram();
        // The program's own hash of Secret; the hash case stores this exact string.
        const std::string hash = Module1::HashPassword("Secret").toStdString();
        store(plainText ? "Secret" : hash);
        ASSERT_FALSE(runMain());
        Form3& login = ui::forms<Form3>();
        // Wrong case first: refused for both forms of the row.
        login.Text1->setText("secret");
        login.Command1_Click();
        EXPECT_FALSE(ui::forms<Form1>().Visible());
        EXPECT_EQ(login.Text1->BackColor(), ui::RGB(128, 0, 0));
        login.Text1->setText("Secret");
        login.Command1_Click();
        EXPECT_TRUE(ui::forms<Form1>().Visible());
        EXPECT_FALSE(ui::isLoaded<Form3>());

        // Read after a restart, so a rewrite must have reached the file.
        const Stored stored = storedInFile();
        EXPECT_TRUE(isHashOf(stored, "Secret"));
        if (!plainText) {
            EXPECT_EQ(stored, hash) << "nothing rewritten";
        }

        // The next run asks again and takes the same password through the hash.
        ASSERT_FALSE(runMain());
        ui::forms<Form3>().Text1->setText("Secret");
        ui::forms<Form3>().Command1_Click();
        EXPECT_TRUE(ui::forms<Form1>().Visible());
        EXPECT_TRUE(services.msgBoxes.empty());
    }
}

// A catalogue that refuses the rewrite still lets the right password in; the plain
// text stays for the next log-in to replace.
TEST_F(ProgramPassword, APlainTextRowThatCannotBeRewrittenStillLogsIn) {
    store("Secret");
    // Aborts every update of Options, so the rewrite after the log-in fails with the error text
    // locked.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON Options BEGIN SELECT RAISE(ABORT, 'locked'); END");
    ASSERT_FALSE(runMain());
    ui::forms<Form3>().Text1->setText("Secret");
    ui::forms<Form3>().Command1_Click();
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_TRUE(services.msgBoxes.empty());
    // Still the plain text the row started with, since the update was refused.
    EXPECT_EQ(storedInFile(), "Secret");
}

// While the log-in window waits, nothing of a record has been read: no picture shown,
// and no plain copy of one (the stored bytes, the decoded bitmap) in the program folder,
// where a kill would leave it readable. Cancel leaves nothing behind; the right password
// shows the first record.
TEST_F(ProgramPassword, NothingOfARecordIsReadBeforeTheLogInSucceeds) {
    // Replaced by a catalogue with no rows, so the only record is the picture added below.
    sys::deleteFile(catalogue());
    makeCatalogueWithRows(0);
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A PNG is shown through its bytes and its decoded bitmap on disk.
    addPicture("harbour", "PNG", std::vector<uint8_t>(png.begin(), png.end()));
    store("Secret");
    // Names every file in the program folder other than the catalogue itself.
    const auto besideTheCatalogue = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename() != "Quillmere.mdb") names.push_back(entry.path().filename().string());
        return names;
    };

    // Cancel runs first; each pass starts a fresh program on the same catalogue.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Ok");
        restartProgram();
        ASSERT_FALSE(runMain());
        Form1& main = ui::forms<Form1>();
        ASSERT_TRUE(ui::forms<Form3>().Visible());
        // Before the log-in, the folder holds no file beside the catalogue, the name field is
        // empty and no picture handle is set.
        EXPECT_EQ(besideTheCatalogue(), std::vector<std::string>{});
        EXPECT_EQ(main.TextField[18]->Text(), "");
        EXPECT_EQ(main.ImageCatalogue->Picture().Handle(), 0u);

        if (cancel) {
            ui::forms<Form3>().Command2_Click();
            EXPECT_TRUE(ui::programEnded());
            EXPECT_EQ(besideTheCatalogue(), std::vector<std::string>{});
            // The program has ended, so the Ok pass needs the restart at the top of the loop.
            continue;
        }
        ui::forms<Form3>().Text1->setText("Secret");
        ui::forms<Form3>().Command1_Click();
        EXPECT_TRUE(main.Visible());
        EXPECT_EQ(main.TextField[18]->Text(), "harbour");
        // After Ok, the only record shows: its name, position 1 of 1, and the PNG's 6 by 4 size.
        EXPECT_EQ(main.Text2->Text(), "1 / 1");
        EXPECT_EQ(main.LabelWH->Caption(), " 6 x 4 ");
        EXPECT_TRUE(sys::fileExists(temporary("TmpFile.bmp"))) << "shown the usual way";
    }
}

TEST_F(ProgramPassword, CancellingOrClosingTheLogInWindowEndsTheProgram) {
    // Cancel and a close by the window manager must end the program the same way.
    for (bool byWindowManager : {false, true}) {
        SCOPED_TRACE(byWindowManager ? "closed" : "Cancel");
        restartProgram();
        store("Secret");
        ASSERT_FALSE(runMain());
        // Written under the main window's temporary bitmap name before the log-in window closes;
        // it must be gone once the program ends.
        const std::string leftOver = catalogue::TemporaryFile("TmpFile.bmp").toStdString();
        sys::writeFile(leftOver, std::vector<uint8_t>{1});

        if (byWindowManager)
            ui::forms<Form3>().window()->close();
        else
            ui::forms<Form3>().Command2_Click();

        EXPECT_TRUE(ui::programEnded());
        EXPECT_FALSE(sys::fileExists(leftOver)) << "the main window's unload cleaned up";
    }
}

TEST_F(ProgramPassword, LongPasswordsFillTheBoxesAndNoMore) {
    store(kLongPassword);
    ASSERT_FALSE(runMain());
    Form3& login = ui::forms<Form3>();
    // Typing 101 characters keeps the first 100, which are exactly the stored password, so the
    // log-in succeeds.
    QTest::keyClicks(login.Text1->editor(), QString::fromStdString(kLongPassword) + "y");
    EXPECT_EQ(login.Text1->Text(), QString::fromStdString(kLongPassword)) << "the 101st character is refused";
    login.Command1_Click();
    EXPECT_TRUE(ui::forms<Form1>().Visible());

    // The password window's boxes hold as much as the log-in box.
    inPasswordWindow(ui::forms<Form1>(), [](Form4& window) {
        EXPECT_EQ(window.Text1->MaxLength(), 100);
        EXPECT_EQ(window.Text2->MaxLength(), 100);
        EXPECT_EQ(window.Text2->PasswordChar(), "*");
    });
}

TEST_F(ProgramPassword, PasswordWindowSetsChangesAndRemovesThePassword) {
    // Empty boxes only beep. With nothing stored, a new password is set when the current box is
    // empty, and a typed current one is invalid. With a stored one, an empty current box asks for
    // it and keeps the new text, and a wrong case clears both. The right one sets the new
    // password, or removes it when the new box is empty. The last case's 101 characters are cut to
    // 100, so the same long password is set again.
    const struct {
        Stored stored;
        QString current, typedNew;
        const char* message;  // nullptr: none
        int beeps;
        bool changed;
        QString boxesAfter[2];
        Stored storedAfter;
    } cases[] = {
        {std::nullopt, "", "", nullptr, 1, false, {"", ""}, std::nullopt},
        {std::nullopt, "", "First one", nullptr, 0, true, {}, "First one"},
        {std::nullopt, "guess", "New", "Invalid Current Password", 0, false, {"", ""}, std::nullopt},
        {"Old", "", "", nullptr, 1, false, {"", ""}, "Old"},
        {"Old", "", "New", "Enter Current Password", 0, false, {"", "New"}, "Old"},
        {"Old", "old", "New", "Invalid Current Password", 0, false, {"", ""}, "Old"},
        {"Old", "Old", "It's 'new'", nullptr, 0, true, {}, "It's 'new'"},
        {"Old", "Old", "", nullptr, 0, true, {}, std::nullopt},
        {kLongPassword, QString::fromStdString(kLongPassword), QString::fromStdString(kLongPassword + "z").left(100),
         nullptr, 0, true, {}, kLongPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<null>") + " / " + c.current.toStdString() + " / " + c.typedNew.toStdString());
        restartProgram();
        Form1& main = startLoggedIn(c.stored);
        // What the run began with, to show that an unchanged window leaves it alone.
        const QString sessionBefore = Module1::SessionPassword;

        inPasswordWindow(main, [&](Form4& window) {
            window.Text1->setText(c.current);
            window.Text2->setText(c.typedNew);
            window.Command1_Click();
            ASSERT_EQ(services.msgBoxes.size(), c.message ? 1u : 0u);
            if (c.message) {
                EXPECT_EQ(services.msgBoxes[0].prompt, c.message);
                EXPECT_EQ(services.msgBoxes[0].style, runtime::vbOKOnly);
                EXPECT_EQ(services.msgBoxes[0].title, "");
            }
            EXPECT_EQ(services.beeps, c.beeps);
            EXPECT_EQ(window.Label1->Caption() == "Password Changed Successfully", c.changed);
            if (!c.changed) {
                EXPECT_EQ(window.Text1->Text(), c.boxesAfter[0]);
                EXPECT_EQ(window.Text2->Text(), c.boxesAfter[1]);
            }
        });
        // A change makes the new text the session password, an empty one included.
        EXPECT_EQ(Module1::SessionPassword, c.changed ? c.typedNew : sessionBefore);
        // A change stores a hash; otherwise the row is compared as store wrote it, plain text or
        // null.
        if (c.changed && c.storedAfter)
            EXPECT_TRUE(isHashOf(storedInFile(), *c.storedAfter));
        else
            EXPECT_EQ(storedInFile(), c.storedAfter) << "an older row stays as it was until a log-in";
    }
}

TEST_F(ProgramPassword, SuccessStateUntilClosedThenTheWindowComesBackAsDesigned) {
    Form1& main = startLoggedIn("Old");
    inPasswordWindow(main, [&](Form4& window) {
        window.Text1->setText("Old");
        window.Text2->setText("New");
        window.Command1_Click();
        // The success state follows a 500 ms pause, recorded in services.sleeps.
        EXPECT_EQ(services.sleeps, std::vector<int>{500});
        EXPECT_EQ(window.Label1->Caption(), "Password Changed Successfully");
        EXPECT_EQ(window.Label1->FontSize(), 10);
        EXPECT_EQ(window.Label1->Alignment(), 2);
        for (ui::Control* hidden : std::initializer_list<ui::Control*>{
                 window.Lb1, window.Label2, window.Label3, window.Label4, window.Text1, window.Text2, window.Command2})
            EXPECT_FALSE(hidden->Visible()) << hidden->Name().toStdString();
        EXPECT_TRUE(window.Command1->Visible());
        // The Ok button alone stays visible, centred in the window.
        EXPECT_DOUBLE_EQ(window.Command1->Left(), window.Width() / 2 - window.Command1->Width() / 2);
        EXPECT_EQ(window.MousePointer(), ui::vbDefault);

        window.Command1_Click();
        EXPECT_FALSE(ui::isLoaded<Form4>()) << "Ok in the success state only closes";
    });
    EXPECT_TRUE(services.msgBoxes.empty());
    EXPECT_EQ(Module1::SessionPassword, "New");

    // Opened again, the window is back to its designed captions and controls.
    inPasswordWindow(main, [](Form4& window) {
        EXPECT_EQ(window.Caption(), "Change Password");
        EXPECT_EQ(window.Label1->Caption(),
                  "Write Down your Password. If you forget it, you will not be able to open your Data Base. "
                  "Also make a New Backup.");
        EXPECT_EQ(window.Lb1->Caption(), "Make sure you remember the New Password");
        EXPECT_TRUE(window.Text1->Visible());
        EXPECT_TRUE(window.Command2->Visible());
    });
    EXPECT_TRUE(isHashOf(storedInFile(), "New"));

    // The next run asks for the new password.
    ASSERT_FALSE(runMain());
    Form3& login = ui::forms<Form3>();
    EXPECT_TRUE(login.Visible());
    // The old password is now refused.
    login.Text1->setText("Old");
    login.Command1_Click();
    EXPECT_FALSE(ui::forms<Form1>().Visible());
    login.Text1->setText("New");
    login.Command1_Click();
    EXPECT_TRUE(ui::forms<Form1>().Visible());
}

TEST_F(ProgramPassword, ARefusedSaveLeavesTheOldPasswordInForce) {
    Form1& main = startLoggedIn("Old");
    // The trigger makes the save fail after the current password has been accepted.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON Options BEGIN SELECT RAISE(ABORT, 'locked'); END");
    inPasswordWindow(main, [&](Form4& window) {
        window.Text1->setText("Old");
        window.Text2->setText("New");
        window.Command1_Click();
        ASSERT_EQ(services.msgBoxes.size(), 1u);
        EXPECT_TRUE(services.msgBoxes[0].prompt.contains("locked")) << "the error's description";
        EXPECT_NE(window.Label1->Caption(), "Password Changed Successfully");
        // The boxes keep what was typed, so the user can try again.
        EXPECT_EQ(window.Text1->Text(), "Old");
        EXPECT_EQ(window.Text2->Text(), "New");
        EXPECT_EQ(window.MousePointer(), ui::vbHourglass);
    });
    EXPECT_EQ(Module1::SessionPassword, "Old");

    // The next save of the Options row (a settings change) must not store the refused
    // password, and "Old" is still the one to type.
    execute("DROP TRIGGER refuse");
    // Saves through the main window's own Options recordset once the trigger is gone. Old being
    // accepted afterwards shows that this save did not store New.
    main.AdodcForm1Options.recordset().update();
    inPasswordWindow(main, [](Form4& window) {
        window.Text1->setText("Old");
        window.Text2->setText("Newer");
        window.Command1_Click();
        EXPECT_EQ(window.Label1->Caption(), "Password Changed Successfully");
    });
    // Still the one message from the refused save; the later change shows none.
    EXPECT_EQ(services.msgBoxes.size(), 1u);
    EXPECT_TRUE(isHashOf(storedInFile(), "Newer"));
}

TEST_F(ProgramPassword, KeysTheBoxesDoNotUseLeaveThePasswordWindowAsItWas) {
    Form1& main = startLoggedIn("Old");
    inPasswordWindow(main, [](Form4& window) {
        window.Text1->setText("Old");
        window.Text1->SetFocus();
        // Return, Escape and F1 in either box press no button, leave the window open and keep the
        // typed text.
        for (ui::TextBox* box : {window.Text1.data(), window.Text2.data()})
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_F1})
                QTest::keyClick(box->editor(), key);
        EXPECT_TRUE(window.Visible());
        EXPECT_EQ(window.Text1->Text(), "Old");
    });
    EXPECT_TRUE(services.msgBoxes.empty());
    EXPECT_EQ(Module1::SessionPassword, "Old");
}

}  // namespace
