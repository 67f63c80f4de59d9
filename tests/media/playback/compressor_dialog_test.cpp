/*
 * Checks the compressor list dialog by itself, then as the playback view puts it up when the
 * control asks for a compressor. The second test runs a modal dialog, so its answer has to be
 * queued before the call that opens it; the control's stored choice is then read back. Settings go
 * to a temporary folder.
 */
#include "media/playback/compressor_dialog.h"
#include "media/playback/playback_view.h"
#include "tests/media/playback/yard_database.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::YardDatabase;

TEST(CompressorDialog, ListsTheChoicesWithTheCurrentOneSelected)
{
    const QStringList choices{u"As recorded (copy)"_s, u"mpeg4 - MPEG-4 part 2"_s,
                              u"mjpeg - MJPEG"_s};
    CompressorDialog dialog(u"Choose AVI Video Compressor"_s, choices, 2);
    EXPECT_EQ(dialog.windowTitle(), u"Choose AVI Video Compressor"_s);
    ASSERT_EQ(dialog.list()->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.list()->item(i)->text(), choices[i]);
    EXPECT_EQ(dialog.chosen(), 2);
    dialog.list()->setCurrentRow(1);
    EXPECT_EQ(dialog.chosen(), 1);

    // Nothing selected: OK cannot be pressed.
    CompressorDialog none(u"t"_s, choices, 7);
    // Row 7 does not exist among three choices, so the dialog opens with no selection and chosen()
    // gives -1.
    EXPECT_EQ(none.chosen(), -1);
    auto *ok = none.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    none.list()->setCurrentRow(0);
    EXPECT_TRUE(ok->isEnabled());
}

// Answers the modal dialog once it is up: selects row and accepts, or cancels.
void answer_dialog(int row)
{
    // The zero timer fires once an event loop runs, which here is the dialog's own. The function
    // must therefore be called before the blocking Choose call, once for each dialog.
    QTimer::singleShot(0, [row] {
        auto *dialog = qobject_cast<CompressorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (row < 0) {
            dialog->reject();
            return;
        }
        dialog->list()->setCurrentRow(row);
        dialog->accept();
    });
}

TEST_F(YardDatabase, TheViewAsksForCompressorsWithTheDialog)
{
    QTemporaryDir settings_dir;
    // Redirects the user's settings to the temporary folder, so the stored choice does not touch
    // the real ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    ctrl.AVIRegSubKey(u"Software\\Dialog\\AVI"_s);
    QWidget window;
    // The test sets no chooser itself; with the view built, the control's question reaches the
    // dialog.
    PlaybackView view(ctrl, &window);
    window.show();

    answer_dialog(1);
    ASSERT_EQ(ctrl.ChooseAVIAudioCompressor(u"Choose AVI Audio Compressor"_s), playback_result::ok);
    const QString sound = ctrl.avi_audio_compressor();
    EXPECT_FALSE(sound.isEmpty());

    answer_dialog(-1); // cancelled: the choice stays
    // Cancelling is no error: the call still returns ok and the earlier choice is read back
    // unchanged.
    ASSERT_EQ(ctrl.ChooseAVIAudioCompressor(u"Choose AVI Audio Compressor"_s), playback_result::ok);
    EXPECT_EQ(ctrl.avi_audio_compressor(), sound);

    answer_dialog(0);
    ASSERT_EQ(ctrl.ChooseAVIAudioCompressor(u"Choose AVI Audio Compressor"_s), playback_result::ok);
    EXPECT_EQ(ctrl.avi_audio_compressor(), QString()); // as recorded
    QSettings().remove(u"Software"_s);
}

} // namespace
} // namespace vestra
