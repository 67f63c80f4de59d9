/*
 * Lists one day's card swipes from a door's log and shows the photo of the selected one. A
 * parameter file supplies the folders, and query() loads the chosen day into one model that the
 * side-by-side lists share. Choosing a row goes through show_photo() to the photo object, whose
 * changed signal makes show_photo_state() copy its state into the labels. The recording, event
 * clip and evidence actions work on the selected row and the queried date, so a parameter file and
 * a query have to come first.
 */
#include "swipeviewer/card_image.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/program_starter.h"
#include "common/site_folder.h"
#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"
#include "doorparams/file_select.h"
#include "doorparams/para_file.h"
#include "station/cards/card_registry.h"
#include "swipeviewer/calendar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace vestra {
namespace {

// Lengths here are in twips and must pass through twips_to_pixels or twips_rect before they reach
// a widget.
constexpr int kWidth = 8070;
constexpr int kHeight = 3975;
constexpr int kListTop = 1890;
// One entry per model column, in column order. Each list ends before the next begins: the first
// ends at 135 + 1095 = 1230 and the second starts at 1290.
constexpr std::array<int, SwipeListModel::column_count> kListLefts = {135, 1290, 2610, 3750};
constexpr std::array<int, SwipeListModel::column_count> kListWidths = {1095, 1260, 1080, 720};
constexpr int kImageLeft = 4575;
constexpr int kImageTop = 1635;
// Room left under the lists and the photo, and right of the photo.
constexpr int kBottomMargin = 700;
constexpr int kRightMargin = 350;
constexpr int kDetailsLeft = 5490;
constexpr std::array<int, 4> kDetailTops = {540, 765, 990, 1215};

// Single letters for month and day print no leading zeros, as in 3/7.
const QString kDateFormat = QStringLiteral("yyyy/M/d");

// Shown in place of a photo that is not there: a crossed-out camera.
QPixmap placeholder_picture()
{
    QPixmap pixmap(64, 48);
    pixmap.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    painter.drawRoundedRect(14, 14, 36, 24, 3, 3);
    painter.drawEllipse(QPoint(32, 26), 7, 7);
    painter.drawRect(20, 10, 8, 4);
    painter.setPen(QPen(Qt::red, 3));
    painter.drawLine(10, 42, 54, 6);
    return pixmap;
}

// Returns the label it was given, so a call can wrap make_label in one expression.
QLabel *boxed(QLabel *label)
{
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

const QString Card_Image::kCaption = QStringLiteral("刷卡影像資料查詢");
const QString Card_Image::kChooserTitle = QStringLiteral("伺服器參數檔載入");
const QString Card_Image::kBadFile = QStringLiteral("不正確參數檔");
const QString Card_Image::kNoLog = QStringLiteral("紀錄不存在");
const QString Card_Image::kRecording = QStringLiteral("全時錄影");
const QString Card_Image::kEventClip = QStringLiteral("事件錄影");
const QString Card_Image::kEvidence = QStringLiteral("證據匯出");
const QString Card_Image::kEvidenceFolder = QStringLiteral("選擇證據匯出資料夾（新的或空的）");

// The outcome travels back in request, whose path and mode load_parameter_file() checks; the
// result of exec() is not used.
void Card_Image::show_chooser(ChooserRequest &request, QWidget *parent)
{
    file_select dialog(request, parent);
    dialog.exec();
}

void Card_Image::show_calendar(QDate &sel_date, const QString &log_folder, QWidget *parent)
{
    // The lookup keeps its own copy of the folder, so it does not depend on how long the caller's
    // reference lives.
    calendar dialog(
        sel_date,
        [log_folder](int year, int month) { return days_with_log(log_folder, year, month); },
        parent);
    dialog.exec();
}

Card_Image::Card_Image(ChooserRunner chooser, CalendarRunner calendar, QWidget *parent)
    : QWidget(parent)
    , run_chooser_(std::move(chooser))
    , run_calendar_(std::move(calendar))
    , run_program_([](const QString &program, const QStringList &arguments, QString *error) {
        return start_sibling_program(program, arguments, error);
    })
    , run_folder_([](QWidget *owner, const QString &title) {
        return QFileDialog::getExistingDirectory(owner, title);
    })
{
    setObjectName(QStringLiteral("Card_Image"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(twips_to_pixels(kWidth), twips_to_pixels(kHeight));
    // The window's small type: a ten-digit card number fits its list.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // The widgets have to exist first, because the calls below resize, fill, check and raise them.
    build_widgets();
    apply_load_sizes();
    set_date(current_time().date());
    // Starts with both directions listed: option 2 is the one that filter() turns into no
    // direction.
    directions_[2]->setChecked(true);
    // The photo caption is created after status_ and spans 4575 to 5575, while status_ starts at
    // 5265. Without raising it, the caption would lie on top of the status text where the two
    // overlap.
    status_->raise();
    connect(&photo_, &PhotoShow::changed, this, &Card_Image::show_photo_state);
    connect(&evidence_, &EvidenceJob::progress, this, &Card_Image::evidence_progress);
    connect(&evidence_, &EvidenceJob::finished, this, &Card_Image::evidence_finished);
}

void Card_Image::build_widgets()
{
    make_label(this, QStringLiteral("日期選擇："), "date_label", twips_rect(270, 285, 900, 255));
    date_box_ = boxed(make_label(this, QString(), "Label11", twips_rect(1170, 240, 1695, 330)));
    date_box_->setAutoFillBackground(true);
    date_box_->setPalette(QPalette(Qt::white));
    date_box_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter() catches the mouse press that opens the
    // calendar.
    date_box_->installEventFilter(this);

    card_check_ = place(new QCheckBox(this), "Check1", twips_rect(270, 705, 255, 255));
    make_label(this, QStringLiteral("卡號："), "card_label", twips_rect(540, 705, 600, 255));
    card_box_ = place(new QLineEdit(this), "Text2", twips_rect(1170, 675, 1695, 330));

    make_label(this, QStringLiteral("進出選擇："), "direction_label",
               twips_rect(270, 1155, 900, 255));
    auto *group = new QButtonGroup(this);
    // filter() reads these options by index, so the order entry, exit, all must stay as it is.
    const std::array<QString, 3> captions = {kLogEntryWord, kLogExitWord, QStringLiteral("全選")};
    for (int n = 0; n < 3; ++n) {
        auto *option =
            place(new QRadioButton(captions[static_cast<std::size_t>(n)], this),
                  QStringLiteral("Option1_%1").arg(n), twips_rect(1170 + n * 720, 1140, 690, 285));
        group->addButton(option);
        directions_[static_cast<std::size_t>(n)] = option;
    }

    auto *query_button =
        make_button(this, QStringLiteral("查詢"), "Command2", twips_rect(3420, 225, 1005, 375));
    auto *clear_button =
        make_button(this, QStringLiteral("清除"), "Command1", twips_rect(3420, 630, 1005, 375));
    auto *open_button = make_button(this, QStringLiteral("開啟舊檔"), "Command3",
                                    twips_rect(3420, 1080, 1005, 375));

    const std::array<QString, SwipeListModel::column_count> headers = {
        QStringLiteral("時間"), QStringLiteral("卡號"), QStringLiteral("姓名"),
        QStringLiteral("進出")};
    for (int n = 0; n < SwipeListModel::column_count; ++n) {
        const auto k = static_cast<std::size_t>(n);
        make_label(this, headers[k], QStringLiteral("List1_header_%1").arg(n),
                   twips_rect(kListLefts[k], kListTop - 255, kListWidths[k], 240));
        // The height of 2000 is provisional; apply_load_sizes() replaces it.
        auto *list = place(new QListView(this), QStringLiteral("List1_%1").arg(n),
                           twips_rect(kListLefts[k], kListTop, kListWidths[k], 2000));
        list->setModel(&model_);
        list->setModelColumn(n);
        // Rows of one height let the view lay out a large day without
        // measuring every row.
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Sharing the first list's selection model makes a row selected in one list selected in
        // the others too. This has to follow setModel(), which gives the view a new selection
        // model, and it relies on lists_[0] being stored in the first pass.
        if (n > 0)
            list->setSelectionModel(lists_[0]->selectionModel());
        list->installEventFilter(this);
        // Covers the mouse only; moving through a list by keyboard reaches show_photo() through
        // eventFilter().
        connect(list, &QListView::pressed, this,
                [this](const QModelIndex &index) { show_photo(index.row()); });
        lists_[k] = list;
    }

    status_ = make_label(this, QString(), "Label6", twips_rect(5265, 30, 2700, 480));
    QFont status_font = status_->font();
    status_font.setPointSizeF(20.25);
    status_font.setBold(true);
    status_->setFont(status_font);
    status_->setStyleSheet(QStringLiteral("color: red;"));

    make_label(this, QStringLiteral("影像資料："), "photo_label", twips_rect(4575, 270, 1000, 255));
    const std::array<QString, 4> detail_names = {QStringLiteral("時間"), QStringLiteral("卡號"),
                                                 QStringLiteral("姓名/狀態"),
                                                 QStringLiteral("影像類別")};
    for (int n = 0; n < 4; ++n) {
        const auto k = static_cast<std::size_t>(n);
        boxed(make_label(this, detail_names[k], QStringLiteral("detail_label_%1").arg(n),
                         twips_rect(4575, kDetailTops[k], 915, 225)));
        details_[k] = boxed(make_label(this, QString(), QStringLiteral("Label9_%1").arg(n),
                                       twips_rect(kDetailsLeft, kDetailTops[k], 2235, 225)));
    }

    image_ =
        boxed(make_label(this, QString(), "Image1", twips_rect(kImageLeft, kImageTop, 3300, 2175)));
    // Stretches the photo to the label's size without keeping its proportions.
    image_->setScaledContents(true);
    // Serves as storage for the substitute picture that show_photo_state() copies into image_. It
    // is hidden explicitly, since otherwise it would appear together with the window.
    placeholder_ = make_label(this, QString(), "Image2");
    placeholder_->setPixmap(placeholder_picture());
    placeholder_->hide();

    // Has to come after the loop above, because it attaches the context menu to the lists stored
    // there.
    build_swipe_actions();

    connect(query_button, &QPushButton::clicked, this, &Card_Image::query);
    connect(clear_button, &QPushButton::clicked, this, &Card_Image::clear_lists);
    connect(open_button, &QPushButton::clicked, this, &Card_Image::load_parameter_file);
}

// Under the lists, and on the lists' context menu: what the selected swipe opens.
void Card_Image::build_swipe_actions()
{
    auto *recording =
        make_button(this, kRecording, "cmdFullTime", twips_rect(135, 3420, 1290, 375));
    auto *clip = make_button(this, kEventClip, "cmdEventClip", twips_rect(1530, 3420, 1290, 375));
    evidence_button_ =
        make_button(this, kEvidence, "cmdEvidence", twips_rect(2925, 3420, 1545, 375));
    connect(recording, &QPushButton::clicked, this, &Card_Image::open_recording);
    connect(clip, &QPushButton::clicked, this, &Card_Image::open_event_clip);
    connect(evidence_button_, &QPushButton::clicked, this, &Card_Image::export_evidence);

    swipe_menu_ = new QMenu(this);
    swipe_menu_->setObjectName(QStringLiteral("swipe_menu"));
    swipe_menu_->addAction(kRecording, this, &Card_Image::open_recording);
    swipe_menu_->addAction(kEventClip, this, &Card_Image::open_event_clip);
    swipe_menu_->addAction(kEvidence, this, &Card_Image::export_evidence);
    for (QListView *list : lists_) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area such as a list view, Qt reports this position in viewport coordinates,
        // which is what indexAt() expects and why the viewport does the mapping to the screen
        // below.
        connect(list, &QListView::customContextMenuRequested, this, [this, list](QPoint at) {
            const QModelIndex index = list->indexAt(at);
            if (!index.isValid())
                return;
            // Makes the row under the pointer current before the menu opens, because the menu's
            // actions take their swipe from the selection and not from the click.
            show_photo(index.row());
            swipe_menu_->popup(list->viewport()->mapToGlobal(at));
        });
    }
}

// The lists and the photo reach down to a margin above the window's bottom
// edge, and the photo to a margin left of its right edge.
void Card_Image::apply_load_sizes()
{
    // The height is 3975 - 1890 - 700 = 1385 twips, so the lists end at 3275, above the action
    // buttons at 3420.
    for (QListView *list : lists_)
        list->resize(list->width(), twips_to_pixels(kHeight - kListTop - kBottomMargin));
    // Gives 8070 - 4575 - 350 = 3145 by 3975 - 1635 - 700 = 1640 twips, in place of the size set
    // when the label was made.
    image_->resize(twips_to_pixels(kWidth - kImageLeft - kRightMargin),
                   twips_to_pixels(kHeight - kImageTop - kBottomMargin));
}

void Card_Image::start()
{
    load_parameter_file();
}

void Card_Image::load_parameter_file()
{
    chooser_request_.title = kChooserTitle;
    // The request is kept between calls, so the mode must be reset each time. Otherwise the
    // existing_file_chosen left by an earlier choice would make a cancelled dialog look accepted.
    chooser_request_.mode = chooser_mode::existing_file;
    run_chooser_(chooser_request_, this);
    // Without a confirmed choice, the title and the parameters already loaded stay as they are.
    if (chooser_request_.path.isEmpty()
        || chooser_request_.mode != chooser_mode::existing_file_chosen)
        return;
    setWindowTitle(kCaption + QStringLiteral("：") + chooser_request_.path);
    parameter_file_ = chooser_request_.path;
    if (!para_read(chooser_request_.path, params_, kSwipeViewerSlotCount)) {
        prompts().inform(this, QString(), kBadFile);
        setWindowTitle(windowTitle() + u' ' + kBadFile);
    }
}

void Card_Image::clear_lists()
{
    model_.clear();
}

SwipeFilter Card_Image::filter() const
{
    SwipeFilter result;
    // The card text is copied even when the box is unchecked; by_card tells whether it counts.
    // With the third option checked, direction keeps the default of SwipeFilter.
    result.by_card = card_check_->isChecked();
    result.card = card_box_->text();
    if (directions_[0]->isChecked())
        result.direction = SwipeFilter::Direction::in;
    else if (directions_[1]->isChecked())
        result.direction = SwipeFilter::Direction::out;
    return result;
}

void Card_Image::query()
{
    // Emptying the lists first means that a day without a log does not leave the previous day's
    // rows on screen.
    clear_lists();
    status_->clear();
    // Both values are fixed at query time. Picking another day later changes only the date box,
    // and the listed rows keep their own date for photos and recordings until the next query.
    photo_date_ = photo_date(shown_date_);
    listed_date_ = shown_date_;
    std::optional<std::vector<DailyLogRecord>> records =
        query_day(params_.reader_data_folder(), shown_date_, filter());
    // No result at all is reported as a missing log, whereas an empty set of records gives empty
    // lists and no message.
    if (!records) {
        status_->setText(kNoLog);
        return;
    }
    model_.set_records(std::move(*records));
}

void Card_Image::show_photo(int row)
{
    // Guards against row numbers outside the current model, including -1 from an invalid index.
    if (row < 0 || row >= model_.rowCount())
        return;
    const QModelIndex index = model_.index(row, 0);
    // Setting the current index on the shared selection model moves the selection in the other
    // lists as well, and it is also where selected_swipe() looks.
    lists_[0]->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                            | QItemSelectionModel::Rows);
    // Selection is shared but scrolling is not, so each list is brought to the row separately,
    // using the column it displays.
    for (QListView *list : lists_)
        list->scrollTo(model_.index(row, list->modelColumn()));
    photo_.show(params_.swipe_folder(), photo_date_, model_.row_at(row));
}

void Card_Image::show_photo_state()
{
    status_->setText(photo_.status());
    for (std::size_t n = 0; n < details_.size(); ++n)
        details_[n]->setText(photo_.details()[n]);
    const QString picture = photo_.picture();
    QPixmap pixmap;
    // An empty path and a file that fails to load both leave the pixmap null, and a null pixmap is
    // replaced by the placeholder below.
    if (!picture.isEmpty())
        pixmap.load(picture);
    image_->setPixmap(pixmap.isNull() ? placeholder_->pixmap() : pixmap);
}

std::optional<QDateTime> Card_Image::selected_swipe() const
{
    const QModelIndex current = lists_[0]->selectionModel()->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The time comes from the row's text, so 8:5:9 is accepted, and text that is not a time counts
    // as no selection.
    const QTime time =
        QTime::fromString(model_.row_at(current.row()).time.trimmed(), QStringLiteral("H:m:s"));
    if (!time.isValid())
        return std::nullopt;
    // Uses the date of the query and not the one in the date box, which may have changed since.
    return wall_time(listed_date_, time);
}

void Card_Image::start_program(const std::optional<ProgramLaunch> &launch, const QString &why)
{
    // Starts with the reason there is nothing to launch. If there is a launch, the runner receives
    // the same string to report its own failure in.
    QString error = why;
    if (launch && run_program_(launch->program, launch->arguments, &error))
        return;
    prompts().inform(this, QString(), error);
}

void Card_Image::open_recording()
{
    const std::optional<QDateTime> swipe = selected_swipe();
    if (!swipe)
        return;
    QString why;
    // start_program() takes why by reference, so it sees the text written by recording_launch()
    // whichever argument is evaluated first. Taking it by value would make the message depend on
    // that order.
    start_program(recording_launch(parameter_file_, *swipe, &why), why);
}

void Card_Image::open_event_clip()
{
    const std::optional<QDateTime> swipe = selected_swipe();
    if (!swipe)
        return;
    QString why;
    start_program(event_clip_launch(parameter_file_, *swipe, &why), why);
}

void Card_Image::export_evidence()
{
    const std::optional<QDateTime> swipe = selected_swipe();
    // Only the button is disabled during an export, and the menu entry still leads here. The
    // running() check stops a second export before evidence_folder_, which the final message
    // needs, is overwritten.
    if (!swipe || evidence_.running())
        return;
    evidence_folder_ = run_folder_(this, kEvidenceFolder);
    // An empty name means the folder dialog was cancelled.
    if (evidence_folder_.isEmpty())
        return;
    const EvidenceRequest request{parameter_file_,
                                  {*swipe},
                                  evidence_folder_,
                                  join_path(site_folder(), CardRegistry::kFileName)};
    QString why;
    if (!evidence_.begin(request, &why)) {
        prompts().inform(this, QString(), kEvidence + QStringLiteral("失敗：") + why);
        return;
    }
    // Reached only once the job has begun, so a failed start leaves the button usable.
    // evidence_finished() enables it again.
    evidence_button_->setEnabled(false);
}

void Card_Image::evidence_progress(int per_mille)
{
    // Integer division drops the fraction: 437 per mille shows as 43%, and 100% appears only at
    // 1000.
    evidence_button_->setText(kEvidence + u' ' + QString::number(per_mille / 10) + u'%');
}

void Card_Image::evidence_finished(const QString &error)
{
    // Restores the caption that evidence_progress() replaced with a percentage. An empty error
    // string means success.
    evidence_button_->setText(kEvidence);
    evidence_button_->setEnabled(true);
    prompts().inform(this, QString(),
                     error.isEmpty() ? kEvidence + QStringLiteral("完成：") + evidence_folder_
                                     : kEvidence + QStringLiteral("失敗：") + error);
}

void Card_Image::set_date(const QDate &day)
{
    shown_date_ = day;
    date_box_->setText(day.toString(kDateFormat));
}

void Card_Image::pick_date()
{
    // sel_date_ carries over from one call to the next, so the calendar opens on the day picked
    // last. The lists do not change until the next query.
    run_calendar_(sel_date_, params_.reader_data_folder(), this);
    if (sel_date_.isValid())
        set_date(sel_date_);
}

bool Card_Image::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == date_box_ && event->type() == QEvent::MouseButtonPress) {
        pick_date();
        return true;
    }
    // By the time a key is released, the list has handled the press and moved its current row, so
    // the photo follows the arrow keys. The event is not consumed and still reaches the list.
    if (event->type() == QEvent::KeyRelease) {
        for (QListView *list : lists_) {
            if (watched == list && list->currentIndex().isValid())
                show_photo(list->currentIndex().row());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vestra
