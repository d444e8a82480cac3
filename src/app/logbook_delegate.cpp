#include "app/logbook_delegate.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>

#include "app/logbook_model.h"
#include "dialogs/logbook_session.h"
#include "dialogs/logbook_table.h"
#include "model/journey_details.h"
#include "model/logbook.h"

namespace {

// The purposes offered while typing are shown this wide at least (in
// average characters), not cut to the width of the cell.
constexpr int kPurposeListWidth = 50;

// The kind chosen in the table: besides the list, the first letters of a
// kind choose it ("s" or "sl" služební, "so" or "p" soukromá), the key that
// opened the cell included.  The letters typed since the cell opened count
// together; one that fits no kind with them starts afresh.
class CKindBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text().trimmed();
        if (text.size() == 1 && text.at(0).isLetter() && (event->modifiers() & ~Qt::ShiftModifier) == 0) {
            m_typed += text;
            auto kind = CLogbookSession::KindFromTyped(m_typed.toStdString());
            if (!kind) { // a fresh start with this letter
                m_typed = text;
                kind = CLogbookSession::KindFromTyped(m_typed.toStdString());
            }
            if (kind) {
                setCurrentIndex(static_cast<int>(*kind));
                return;
            }
        }
        QComboBox::keyPressEvent(event);
    }

private:
    QString m_typed; // the letters typed since the cell opened
};

} // namespace

QWidget* CLogbookDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (index.column() == CLogbookTable::Kind) {
        auto* box = new CKindBox(parent);
        box->addItem(QString());
        box->addItem(QStringLiteral("služební"));
        box->addItem(QStringLiteral("soukromá"));
        box->setAccessibleName(QStringLiteral("Druh jízdy"));
        return box;
    }
    auto* edit = new QLineEdit(parent);
    if (index.column() == CLogbookTable::Purpose) {
        auto* completer = new QCompleter(m_purposes, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setModelSorting(QCompleter::UnsortedModel); // most used first
        completer->popup()->setMinimumWidth(
            std::max(option.rect.width(), edit->fontMetrics().averageCharWidth() * kPurposeListWidth));
        edit->setCompleter(completer);
        edit->setMaxLength(static_cast<int>(kMaxPurpose));
        edit->setAccessibleName(QStringLiteral("Účel jízdy"));
    } else if (index.column() == CLogbookTable::Origin) {
        edit->setMaxLength(static_cast<int>(kMaxOrigin));
        edit->setAccessibleName(QStringLiteral("Odkud"));
    } else {
        edit->setMaxLength(static_cast<int>(kMaxNote));
        edit->setAccessibleName(QStringLiteral("Poznámka"));
    }
    return edit;
}

bool CLogbookDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        m_confirmed = key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (event->type() == QEvent::FocusOut) {
        m_confirmed = false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CLogbookDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    m_confirmed = false;
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        JourneyKind k = JourneyKind::Unclassified;
        CLogbookTable::ParseKind(text.toStdString(), k);
        box->setCurrentIndex(static_cast<int>(k));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

void CLogbookDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Tab through a cell without typing changes nothing (a grey suggested
        // origin stays a suggestion); typing or Enter does.
        const int role = m_confirmed ? CLogbookModel::kConfirmedRole
                         : edit->isModified() || edit->text() != index.data(Qt::EditRole).toString()
                             ? int(Qt::EditRole)
                             : CLogbookModel::kPassedThroughRole;
        model->setData(index, edit->text(), role);
    }
}

void CLogbookDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (qobject_cast<QComboBox*>(editor) && editor->width() < editor->sizeHint().width())
        editor->resize(editor->sizeHint().width(), editor->height());
}
