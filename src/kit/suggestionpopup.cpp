/*
 * Shows a floating list of suggestions under an input and works out which texts belong in it.
 * offer() fills and shows the list; after that the input hands its key presses to handleKey(), and
 * a chosen row ends in take(), which closes the list and emits chosen. An item displays a one-line
 * text and keeps the original under Qt::UserRole, where offered() and highlighted() read it.
 * CompletionsFrom() and PinyinInitials() touch no widget: they rank the entries of a list against
 * what was typed.
 */
#include "kit/suggestionpopup.h"

#include <QKeyEvent>
#include <QStringEncoder>
#include <array>

TSuggestionPopup::TSuggestionPopup(QWidget* input) : QListWidget(input), input_(input) {
    // A window of its own that floats over the editor, yet never takes the focus or the
    // keyboard from the input.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setObjectName(input->objectName() + QStringLiteral("_Suggestions"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    // The list's window is never the active one: its highlight must still show as clearly
    // as in the window where one types.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { take(item->text()); });
}

void TSuggestionPopup::offer(const QStringList& texts) {
    clear();
    if (texts.isEmpty()) {
        hide();
        return;
    }
    for (const QString& text : texts) {
        // A note of several lines shows as one.
        auto* item = new QListWidgetItem(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), this);
        item->setData(Qt::UserRole, text);
    }
    // Without a current row highlighted() is empty, so Enter stays with the input until an arrow
    // key is pressed.
    setCurrentRow(-1);
    placeUnderInput();
    show();
}

QStringList TSuggestionPopup::offered() const {
    QStringList texts;
    for (int row = 0; row < count(); ++row) texts << item(row)->data(Qt::UserRole).toString();
    return texts;
}

QString TSuggestionPopup::highlighted() const {
    const QListWidgetItem* current = currentItem();
    return current && current->isSelected() ? current->data(Qt::UserRole).toString() : QString();
}

bool TSuggestionPopup::handleKey(const QKeyEvent* key) {
    // The keypad flag is masked out because the Enter key of the number pad carries it. With
    // Shift, Ctrl or Alt held the key is left to the input.
    if (!isVisible() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int step = key->key() == Qt::Key_Down ? 1 : -1;
        // With five rows and no highlight, Down starts at row 0 and Up at row 4. From row 4 Down
        // gives 5, which the bound below brings back to 4: the highlight stops at the ends and
        // does not wrap.
        const int row = highlighted().isEmpty() ? (step > 0 ? 0 : count() - 1) : currentRow() + step;
        setCurrentRow(qBound(0, row, count() - 1));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (highlighted().isEmpty()) return false;
        take(highlighted());
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        return false;
    }
}

// Hides before emitting, so a slot that calls offer() again leaves its new list on the screen.
void TSuggestionPopup::take(const QString& text) {
    hide();
    emit chosen(text);
}

void TSuggestionPopup::placeUnderInput() {
    // Twelve suggestions in rows of 18 pixels with a frame of 1 give 8 * 18 + 2 = 146 pixels; the
    // remaining four are reached by scrolling.
    const int rows = qMin(count(), 8);
    const int rowHeight = qMax(sizeHintForRow(0), fontMetrics().height());
    resize(qMax(input_->width(), 220), rows * rowHeight + 2 * frameWidth());
    move(input_->mapToGlobal(QPoint(0, input_->height())));
}

QStringList CompletionsFrom(const QStringList& entries, const QString& typed) {
    QStringList starting, containing, byInitials;
    const QString initials = typed.toLower();
    for (const QString& entry : entries) {
        // With nothing typed, the remaining entries all land in the first group, since any text
        // starts with the empty one.
        if (entry.isEmpty() || entry.compare(typed, Qt::CaseInsensitive) == 0) continue;
        if (entry.startsWith(typed, Qt::CaseInsensitive))
            starting << entry;
        else if (entry.contains(typed, Qt::CaseInsensitive))
            containing << entry;
        else if (!typed.isEmpty() && PinyinInitials(entry).startsWith(initials))
            byInitials << entry;
    }
    return starting + containing + byInitials;
}

QString PinyinInitials(const QString& text) {
    // The first character of each initial among the GB2312 characters of the first level,
    // which that standard orders by their reading; those of the second level are ordered
    // by radical and keep no initial here.
    struct Boundary {
        quint16 code;
        char initial;
    };
    static constexpr std::array<Boundary, 23> boundaries{{
        {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
        {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
        {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
        {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
    }};
    constexpr quint16 firstLevelEnd = 0xD7F9;
    QString initials;
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            initials += ch.toLower();
            continue;
        }
        QStringEncoder encoder("GB2312", QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(QString(ch));
        // The bytes 0xB2 0xCD join to 0xB2CD, which lies between the boundaries 0xB2C1 and 0xB4EE
        // and so yields 'c'. A result that is not two bytes long counts as 0, below the first
        // boundary, and the character is kept as it is.
        const quint16 code = bytes.size() == 2 ? quint16(quint8(bytes[0]) << 8 | quint8(bytes[1])) : 0;
        if (encoder.hasError() || code < boundaries.front().code || code > firstLevelEnd) {
            initials += ch;
            continue;
        }
        char initial = 'a';
        // The boundaries ascend, so the last one not above the code decides; the table must stay
        // sorted.
        for (const Boundary& boundary : boundaries)
            if (code >= boundary.code) initial = boundary.initial;
        initials += QLatin1Char(initial);
    }
    return initials;
}
