#pragma once

#include <QIcon>
#include <QSet>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vantiro {

class HeaderField;

// One line of a key/value table: a query parameter, a header, a form field or a variable. Only form fields use `file`
// and `contentType`: a file row's value is the file's path, and a multipart part may name its content type. Only
// variables use `secret`: a secret's value is shown masked until revealed.
struct HeaderRow {
    QString key;
    QString value;
    bool enabled = true;
    bool file = false;
    std::optional<QString> contentType = std::nullopt;
    bool secret = false;

    friend bool operator==(const HeaderRow&, const HeaderRow&) = default;
};

using HeaderRows = QVector<HeaderRow>;

// The editable key/value table of the request editor (query parameters, headers and form fields). It owns no data: it draws
// the rows it is given and reports every change at once as a complete new list, which its owner stores and hands
// back with setRows(). Lines are matched to rows by position; rows have no identity of their own.
class HeaderTable final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderTable)

public:
    // Width of the checkbox column and of the remove column.
    static constexpr int kSideColumnWidth = 40;
    static constexpr int kKeyStretch = 2;
    static constexpr int kValueStretch = 3;

    // Optional texts default to the header wording in the current language.
    struct Texts {
        QString emptyText;
        std::optional<QString> addLabel = std::nullopt;
        std::optional<QString> removeTooltip = std::nullopt;
        std::optional<QString> keyLabel = std::nullopt;
        std::optional<QString> valueLabel = std::nullopt;
        // Variables only: the title over the secret toggles, and their tooltip.
        std::optional<QString> secretLabel = std::nullopt;
        std::optional<QString> secretTooltip = std::nullopt;
    };

    // Multipart parts add, inside the value column (so key and value start where a header's do), a text/file
    // switch before the value, a file picker after it and a content type field at its end. Variables add a secret
    // toggle after the value; a secret value is masked, with an eye at its end that reveals it.
    enum class Columns { keyValue, multipartParts, variables };

    // Asked for a file for a file row; gets the row's current path, gives the chosen one or an empty text.
    using FilePicker = std::function<QString(const QString& current)>;

    explicit HeaderTable(const Texts& texts, QWidget* parent = nullptr, Columns columns = Columns::keyValue);

    // A frameless, vertically scrolling page holding `table`, `topMargin` above it: every table of the request
    // editor sits in one, so their grids line up.
    static QScrollArea* scrollingPage(HeaderTable* table, QWidget* parent, int topMargin);
    ~HeaderTable() override;

    // Draws `rows`: fields whose text already equals their row's keep cursor and selection.
    void setRows(const HeaderRows& rows);
    [[nodiscard]] const HeaderRows& rows() const { return m_rows; }

    // The lines as drawn, for the editor's keyboard handling and for tests.
    [[nodiscard]] int lineCount() const;
    [[nodiscard]] HeaderField* keyField(int line) const;
    [[nodiscard]] HeaderField* valueField(int line) const;
    [[nodiscard]] QCheckBox* enabledBox(int line) const;
    [[nodiscard]] QToolButton* removeButton(int line) const;
    [[nodiscard]] QPushButton* addButton() const;
    [[nodiscard]] bool showsEmptyState() const;
    // Multipart parts only; nullptr otherwise.
    [[nodiscard]] QComboBox* typeBox(int line) const;
    [[nodiscard]] QToolButton* fileButton(int line) const;
    [[nodiscard]] HeaderField* contentTypeField(int line) const;
    // Variables only; nullptr otherwise.
    [[nodiscard]] QCheckBox* secretBox(int line) const;
    [[nodiscard]] QAction* revealAction(int line) const;
    void setFilePicker(FilePicker picker) { m_filePicker = std::move(picker); }
    // Frames the key fields of these lines as breaking the owner's rule for keys, and no others.
    void setInvalidKeyLines(const QSet<int>& lines);
    // Called with every text field of the table, those of lines added later included (to mark placeholders).
    using FieldDecorator = std::function<void(QLineEdit* field)>;
    void setFieldDecorator(FieldDecorator decorator);

signals:
    void rowsChanged(const vantiro::HeaderRows& rows);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Line;

    void report(HeaderRows rows);
    void addLine();
    void addPartColumns(Line& line, QWidget* lineWidget, QHBoxLayout* valueCell);
    void addSecretColumn(Line& line, QWidget* lineWidget, QHBoxLayout* layout);
    void showMasking(Line& line, bool secret);
    void editRow(const QWidget* lineWidget, const std::function<void(HeaderRow&)>& change);
    void applyTheme();
    void updateTabOrder();
    void showLineState(const Line& line);
    [[nodiscard]] int indexOfLine(const QWidget* widgetInLine) const;

    HeaderRows m_rows;
    Columns m_columns = Columns::keyValue;
    FilePicker m_filePicker;
    FieldDecorator m_fieldDecorator;
    QString m_removeTooltip;
    QString m_secretTooltip;
    QString m_addLabel;
    QIcon m_removeIcon;

    QWidget* m_emptyState = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QPushButton* m_emptyAddButton = nullptr;
    QWidget* m_table = nullptr;
    QWidget* m_titleLine = nullptr;
    QLabel* m_keyTitle = nullptr;
    QLabel* m_valueTitle = nullptr;
    QLabel* m_contentTypeTitle = nullptr;
    QLabel* m_secretTitle = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QPushButton* m_addButton = nullptr;
    std::vector<std::unique_ptr<Line>> m_lines;
};

} // namespace vantiro
