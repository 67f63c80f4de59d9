/*
 * Shows a dialog for picking a door parameter file or a folder and writes the answer into the
 * request. The drive list, folder tree and file list all follow folder_, which open_folder() sets
 * whichever of them the user touched. The file buttons pass folder_ and the typed name to
 * FileChooser and act on the step it returns, while folder mode answers with folder_ itself. The
 * answering buttons end in finish(), which closes the dialog as accepted even for a cancel, so the
 * caller must read the request to learn the outcome.
 */
#include "doorparams/file_select.h"

#include "common/paths.h"
#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"
#include "doorparams/file_chooser.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace vestra {

file_select::file_select(ChooserRequest &request, QWidget *parent)
    : QDialog(parent)
    , request_(request)
{
    setObjectName(QStringLiteral("file_select"));
    // Closing only hides the window; its owner decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(true);
    setWindowTitle(request.title.isEmpty() ? QStringLiteral("參數檔選擇") : request.title);
    // The order matters: the later calls use the widgets, open_folder() looks its volume up in the
    // filled drive list, and apply_mode() may then replace the starting folder with the requested
    // one.
    build_widgets();
    fill_drives();
    open_folder(working_folder());
    apply_mode();
}

void file_select::build_widgets()
{
    drive_list_ = new QComboBox(this);
    drive_list_->setObjectName(QStringLiteral("drive_list"));

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // With an empty root path and no root index set on the tree, browsing starts at the top of the
    // file system, above any single drive.
    folders_->setRootPath(QString());
    folder_list_ = new QTreeView(this);
    folder_list_->setObjectName(QStringLiteral("folder_list"));
    folder_list_->setModel(folders_);
    folder_list_->setHeaderHidden(true);
    // Column 0 holds the name; the model's further columns are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column)
        folder_list_->hideColumn(column);

    // A second model is needed because filters belong to the model: the tree lists only folders,
    // this list only files.
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    files_->setNameFilters({QStringLiteral("*.zel"), QStringLiteral("*.ZEL")});
    // Files that do not match are left out instead of being shown greyed.
    files_->setNameFilterDisables(false);
    file_list_ = new QListView(this);
    file_list_->setObjectName(QStringLiteral("file_list"));
    file_list_->setModel(files_);

    file_heading_ = new QLabel(QStringLiteral("[ 檔案清單 ]"), this);
    file_heading_->setObjectName(QStringLiteral("file_heading"));
    name_label_ = new QLabel(QStringLiteral("檔案名稱:"), this);
    name_label_->setObjectName(QStringLiteral("name_label"));
    name_box_ = new QLineEdit(this);
    name_box_->setObjectName(QStringLiteral("name_box"));

    add_button_ = make_button(this, QStringLiteral("新增"), "add_button");
    auto *select_button = make_button(this, QStringLiteral("選擇"), "select_button");
    auto *cancel_button = make_button(this, QStringLiteral("取消"), "cancel_button");
    auto *new_folder_button = make_button(this, QStringLiteral("新增資料夾"), "new_folder_button");
    auto *delete_folder_button =
        make_button(this, QStringLiteral("刪除資料夾"), "delete_folder_button");

    auto *folder_buttons = new QVBoxLayout;
    folder_buttons->addWidget(new_folder_button);
    folder_buttons->addWidget(delete_folder_button);
    folder_buttons->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_button_);
    buttons->addWidget(select_button);
    buttons->addWidget(cancel_button);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("[ 選擇磁碟 ]"), this), 0, 0);
    grid->addWidget(drive_list_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("[ 選擇路徑 ]"), this), 2, 0);
    grid->addWidget(folder_list_, 3, 0);
    grid->addLayout(folder_buttons, 3, 1);
    grid->addWidget(file_heading_, 0, 2);
    grid->addWidget(file_list_, 1, 2, 3, 1);
    grid->addWidget(name_label_, 4, 0);
    grid->addWidget(name_box_, 4, 1, 1, 2);
    grid->addLayout(buttons, 5, 0, 1, 3);
    resize(640, 420);

    // activated fires only for a choice by the user, so when open_folder() sets the drive itself,
    // on_drive_chosen() does not run.
    connect(drive_list_, &QComboBox::activated, this, &file_select::on_drive_chosen);
    // Connected after setModel(), which gives the view a new selection model.
    connect(folder_list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    open_folder(to_native(folders_->filePath(current)));
            });
    // The folder model fills in the background; show the current folder once
    // its branch has been read.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] {
        const QModelIndex index = folders_->index(from_native(folder_));
        if (!index.isValid())
            return;
        if (folder_list_->currentIndex() != index)
            folder_list_->setCurrentIndex(index);
        folder_list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    });
    connect(file_list_, &QListView::clicked, this, &file_select::on_file_clicked);
    connect(file_list_, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        // The name must be in the box first, because on_select() reads it from there.
        on_file_clicked(index);
        on_select();
    });
    connect(add_button_, &QPushButton::clicked, this, &file_select::on_add);
    connect(select_button, &QPushButton::clicked, this, &file_select::on_select);
    connect(cancel_button, &QPushButton::clicked, this, &file_select::on_cancel);
    connect(new_folder_button, &QPushButton::clicked, this, &file_select::on_new_folder);
    connect(delete_folder_button, &QPushButton::clicked, this, &file_select::on_delete_folder);
}

void file_select::apply_mode()
{
    // Folder mode hides the file widgets and the add button, existing-file mode hides only the add
    // button, and any other mode, an empty one included, shows everything.
    const bool folder_mode = request_.mode == chooser_mode::folder;
    add_button_->setVisible(!folder_mode && request_.mode != chooser_mode::existing_file);
    for (QWidget *w : {static_cast<QWidget *>(file_list_), static_cast<QWidget *>(name_box_),
                       static_cast<QWidget *>(name_label_), static_cast<QWidget *>(file_heading_)})
        w->setVisible(!folder_mode);
    // If the requested folder does not exist, open_folder() changes nothing and the working folder
    // stays open.
    if (folder_mode && !request_.folder.isEmpty())
        open_folder(request_.folder);
}

void file_select::fill_drives()
{
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // The label shows the native path, while the item data keeps Qt's form, which
        // open_folder() searches for.
        if (volume.isValid() && volume.isReady())
            drive_list_->addItem(to_native(volume.rootPath()), volume.rootPath());
    }
}

void file_select::on_drive_chosen(int index)
{
    const QString root = drive_list_->itemData(index).toString();
    // An unreadable drive leaves the lists where they were.
    if (!QFileInfo(root).isReadable())
        return;
    open_folder(to_native(root));
}

// Moves the whole window to one folder, keeping folder_, the drive, the tree and the file list in
// step. A path that is not an existing folder leaves all of them unchanged.
void file_select::open_folder(const QString &folder)
{
    const QString path = from_native(folder);
    if (!QFileInfo(path).isDir())
        return;
    folder_ = to_native(QDir(path).absolutePath());
    const QString volume_root = QStorageInfo(path).rootPath();
    const int drive = drive_list_->findData(volume_root);
    // findData() gives -1 for a volume that is not listed; the drive shown then stays.
    if (drive >= 0)
        drive_list_->setCurrentIndex(drive);
    const QModelIndex folder_index = folders_->index(from_native(folder_));
    // Setting the current index calls this method again through currentChanged; on that inner call
    // the index already matches, which ends the recursion.
    if (folder_list_->currentIndex() != folder_index) {
        folder_list_->setCurrentIndex(folder_index);
        folder_list_->scrollTo(folder_index);
    }
    // The root index must come from files_ itself, since an index of the folder model means
    // nothing to this view.
    file_list_->setRootIndex(files_->setRootPath(from_native(folder_)));
}

void file_select::on_file_clicked(const QModelIndex &index)
{
    if (index.isValid())
        name_box_->setText(files_->fileName(index));
}

// Reports a path without creating the file. A yes to the overwrite question leads to the same
// answer as a name not yet in use; a no leaves the dialog open.
void file_select::on_add()
{
    const FileChooser::Step step = FileChooser::add(folder_, name_box_->text());
    if (step.kind == FileChooser::Step::Kind::refuse) {
        prompts().inform(this, windowTitle(), step.message);
        return;
    }
    if (step.kind == FileChooser::Step::Kind::confirm_overwrite
        && !prompts().ask_yes_no(this, windowTitle(), step.message))
        return;
    finish(chooser_mode::new_file_named, step.path);
}

void file_select::on_select()
{
    if (request_.mode == chooser_mode::folder) {
        request_.folder = folder_;
        // Folder mode answers through request_.folder; the mode becomes empty and the path is
        // handed back unchanged.
        finish(QString(), request_.path);
        return;
    }
    const FileChooser::Step step = FileChooser::select(folder_, name_box_->text());
    if (step.kind == FileChooser::Step::Kind::refuse) {
        prompts().inform(this, windowTitle(), step.message);
        return;
    }
    finish(chooser_mode::existing_file_chosen, step.path);
}

void file_select::on_cancel()
{
    if (request_.mode == chooser_mode::folder) {
        // In folder mode an empty folder is the only sign of a cancel, as the mode is emptied on
        // success too.
        request_.folder.clear();
        finish(QString(), request_.path);
        return;
    }
    name_box_->clear();
    finish(chooser_mode::cancelled, QString());
}

void file_select::on_new_folder()
{
    const std::optional<QString> answer = prompts().ask_text(
        this, QStringLiteral("New_Folder"), QStringLiteral("請輸入新的資料夾名稱"));
    // Cancelling and an empty name both end here without a message.
    if (!answer || answer->isEmpty())
        return;
    const QString refusal = FileChooser::create_folder(folder_, *answer);
    if (!refusal.isEmpty())
        prompts().inform(this, windowTitle(), refusal);
}

void file_select::on_delete_folder()
{
    // A copy, because folder_ may change while a message box runs, if the tree moves its current
    // entry off the deleted folder.
    const QString removed = folder_;
    const QString refusal = FileChooser::remove_folder(removed);
    if (!refusal.isEmpty()) {
        prompts().inform(this, windowTitle(), refusal);
        return;
    }
    prompts().inform(this, windowTitle(), removed);
    // The folder shown no longer exists, so the window needs another one to stand on.
    open_folder(working_folder());
}

void file_select::finish(const QString &mode, const QString &path)
{
    // The answer overwrites the question in the same field, so the mode has to be set afresh
    // before the request is used again.
    request_.mode = mode;
    request_.path = path;
    accept();
}

} // namespace vestra
