/*
 * Builds the door list dialog and passes the user's clicks to the DoorListEditor, which holds both
 * lists. The constructor creates the widgets, loads the editor and then shows its items. After
 * that, adding, removing or refreshing changes the editor first and redraws the affected list from
 * it. Rows are handed over by number, so what a list shows must match the editor's order at the
 * moment of a click. Saving closes the dialog only when it succeeds.
 */
#include "station/para_file_select.h"

#include "common/program_starter.h"
#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vestra {
namespace {

// In pixels. The shapes in icon_for() use fixed coordinates inside this square, so a new size
// needs new coordinates there.
constexpr int kIconSize = 32;

// The two icons both lists share: a door with a card reader, and one without.
const QIcon &icon_for(DoorListItem::Icon kind)
{
    static const auto draw = [](bool reader) {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(0xC0, 0x90, 0x60));
        painter.drawRect(6, 2, 16, 28);
        painter.setBrush(Qt::black);
        painter.drawEllipse(18, 15, 3, 3);
        painter.setBrush(reader ? QColor(0x00, 0xA0, 0x00) : QColor(0x80, 0x80, 0x80));
        painter.drawRoundedRect(24, 8, 7, 12, 2, 2);
        return QIcon(pixmap);
    };
    // Drawn on the first call and then kept. A QPixmap needs the application object to exist, so
    // these cannot be made during static initialisation.
    static const QIcon reader = draw(true);
    static const QIcon no_reader = draw(false);
    return kind == DoorListItem::Icon::reader ? reader : no_reader;
}

// Asks for the selection rather than the current row, because a list can have a current row while
// nothing is selected. The result is empty in that case.
std::optional<int> selected_row(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return list->row(selected.first());
}

} // namespace

// An icon list whose items stand on the editor's grid.
class IconGrid : public QListWidget
{
public:
    // A class of its own is needed because QListView keeps setPositionForIndex(), which
    // show_items() calls, protected.
    IconGrid(const char *name, QWidget *parent)
        : QListWidget(parent)
    {
        setObjectName(QLatin1String(name));
        setViewMode(QListView::IconMode);
        // Free movement lets each item keep the place we give it; dragging is off.
        setMovement(QListView::Free);
        // Must follow setMovement(), which turns dragging on for free movement.
        setDragEnabled(false);
        setIconSize(QSize(kIconSize, kIconSize));
        setSelectionMode(QAbstractItemView::SingleSelection);
        setMinimumSize(twips_to_pixels(3750), twips_to_pixels(4200));
    }

    void show_items(const std::vector<DoorListItem> &items)
    {
        // Deletes the old items and with them the selection, so the user has to select again after
        // a redraw.
        clear();
        for (const DoorListItem &shown : items) {
            // The list given as parent owns the item and appends it, which makes row n the item n
            // of the vector.
            auto *item = new QListWidgetItem(icon_for(shown.icon), shown.caption, this);
            item->setData(Qt::UserRole, shown.key);
            item->setToolTip(shown.key);
        }
        // Lay out now, so that the view's own flow does not later override
        // the grid places given below.
        doItemsLayout();
        for (int n = 0; n < count(); ++n) {
            const QPoint place = DoorListEditor::grid_position(n);
            setPositionForIndex({twips_to_pixels(place.x()), twips_to_pixels(place.y())},
                                indexFromItem(item(n)));
        }
    }
};

para_file_select::para_file_select(const QString &working_folder, QWidget *parent)
    : QDialog(parent)
    , editor_(working_folder)
{
    setObjectName(QStringLiteral("para_file_select"));
    setWindowTitle(QStringLiteral("檔案選擇"));
    setModal(true);
    // The lists must exist before show_lists() fills them, and the editor must be loaded before it
    // is asked for their contents.
    build_widgets();
    editor_.load();
    show_lists();
}

void para_file_select::build_widgets()
{
    parameter_list_ = new IconGrid("parameter_list", this);
    door_list_ = new IconGrid("door_list", this);

    auto *new_file = make_button(this, QStringLiteral("新增檔案"), "new_file_button");
    auto *add = make_button(this, QStringLiteral("加        入"), "add_button");
    auto *remove = make_button(this, QStringLiteral("移       除"), "remove_button");
    auto *refresh = make_button(this, QStringLiteral("更       新"), "refresh_button");
    auto *ok = make_button(this, QStringLiteral("確定"), "ok_button");
    auto *cancel = make_button(this, QStringLiteral("取消"), "cancel_button");

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *button : {new_file, add, remove, refresh})
        middle->addWidget(button);
    middle->addStretch();

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("[ 參數清單 ]"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("[ 清單列表 ]"), this), 0, 2);
    grid->addWidget(parameter_list_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(door_list_, 1, 2);
    // Spans all three columns, so the stretch in front pushes both buttons to the right edge of
    // the dialog.
    grid->addLayout(bottom, 2, 0, 1, 3);

    connect(new_file, &QPushButton::clicked, this, &para_file_select::on_new_file);
    connect(add, &QPushButton::clicked, this, &para_file_select::on_add);
    connect(remove, &QPushButton::clicked, this, &para_file_select::on_remove);
    connect(refresh, &QPushButton::clicked, this, &para_file_select::on_refresh);
    connect(ok, &QPushButton::clicked, this, &para_file_select::on_save);
    // Leaves without calling the editor's save().
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Qt reports a double-click only when it falls on an item, which is the
    // rule the lists need: a double-click on empty space does nothing.
    connect(parameter_list_, &QListWidget::itemDoubleClicked, this, &para_file_select::on_add);
    // The slots take no item and read the selection instead; the first press of the double-click
    // has already selected the item.
    connect(door_list_, &QListWidget::itemDoubleClicked, this, &para_file_select::on_remove);
}

void para_file_select::show_lists()
{
    parameter_list_->show_items(editor_.parameter_files());
    door_list_->show_items(editor_.door_list());
}

// An empty optional means there is nothing to report, so no box appears.
void para_file_select::tell(const std::optional<QString> &message)
{
    if (message)
        prompts().inform(this, windowTitle(), *message);
}

// The door list is redrawn even when the editor answers with a message. The parameter list is left
// alone and keeps its selection.
void para_file_select::on_add()
{
    tell(editor_.add(selected_row(parameter_list_)));
    door_list_->show_items(editor_.door_list());
}

// With no row selected the editor still gets the call, with an empty value, and decides what to
// tell the user.
void para_file_select::on_remove()
{
    tell(editor_.remove(selected_row(door_list_)));
    door_list_->show_items(editor_.door_list());
}

// Rebuilds only the left list; the door list on view and its selection stay as they are.
void para_file_select::on_refresh()
{
    editor_.refresh();
    parameter_list_->show_items(editor_.parameter_files());
}

// Reports only a failed start. The lists are not redrawn here.
void para_file_select::on_new_file()
{
    QString error;
    if (!start_sibling_program(QStringLiteral("vestra-setup"), &error))
        prompts().inform(this, windowTitle(), error);
}

void para_file_select::on_save()
{
    QString error;
    if (!editor_.save(&error)) {
        // The editor stays open so the list is not lost.
        prompts().inform(this, windowTitle(), QStringLiteral("無法寫入清單檔：") + error);
        return;
    }
    accept();
}

} // namespace vestra
