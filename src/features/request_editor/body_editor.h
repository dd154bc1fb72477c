#pragma once

#include "domain/entities/body_type.h"
#include "widgets/header_table.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace vantiro {

class PlaceholderContext;
class ScriptCodeEditor;

// The request editor's Body tab: a chip per body kind and an editor for each (code editors for JSON, text and XML,
// field tables for the forms, query and variables for GraphQL, a file for binary). Every kind keeps what it was
// given for as long as the tab exists, so switching kinds loses nothing. It reports each edit the user makes;
// its owner reads the kind and the text to store.
//
// A body it cannot read (a kind this version does not know, a structured body that does not parse) is shown as far
// as it can be, with a note, and stays the stored body, byte for byte, until the user edits the body.
class BodyEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BodyEditor)

public:
    explicit BodyEditor(QWidget* parent = nullptr);

    // Shows a stored body without reporting an edit. `unknownKind` is the stored kind when this version does not
    // know it (`type` is then none).
    void load(BodyType type, const QString& storedText, const std::optional<QString>& unknownKind = std::nullopt);
    // Takes a body from elsewhere (a pasted curl command) as an edit of the body; the other kinds keep theirs.
    void apply(BodyType type, const QString& storedText);

    [[nodiscard]] BodyType bodyType() const { return m_type; }
    // What is stored for the chosen kind: the text as typed, a structured kind's JSON form, or the body as it was
    // loaded while the user has not touched it.
    [[nodiscard]] QString storedText() const;
    // False until the user edits the body (or a body is applied): until then the stored body stays as it is.
    [[nodiscard]] bool isTouched() const { return m_touched; }
    // The note shown over the editor for a body that could not be read; empty when there is none.
    [[nodiscard]] QString note() const;
    // Replaces the file dialog of the binary kind and the multipart file rows (tests).
    void setFilePicker(const HeaderTable::FilePicker& picker);
    // Marks and explains the placeholders of every text kind and form field with what `context` knows.
    void setPlaceholderContext(PlaceholderContext* context);

signals:
    void edited();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildCodePage(BodyType type);
    QWidget* buildFormPage(BodyType type);
    QWidget* buildGraphqlPage();
    QWidget* buildBinaryPage();
    void choose(BodyType type);
    void showType();
    // An edit made on the page of `type`.
    void contentEdited(BodyType type);
    // Puts `storedText` into the editor of `type`; the reason it cannot be read, if so.
    std::optional<QString> fill(BodyType type, const QString& storedText);
    void setFormRows(BodyType type, HeaderRows rows);
    void formatJson();
    void checkJson();
    void showBinaryFile();
    void showNote(const QString& text);
    void applyTheme();
    void fitChips();
    [[nodiscard]] ScriptCodeEditor* codeEditor(BodyType type) const;
    [[nodiscard]] HeaderTable* formTable(BodyType type) const;

    BodyType m_type = BodyType::none;
    bool m_touched = false;
    // Loaded from a kind this version does not know, and not edited since.
    bool m_unknownKind = false;
    // The body as loaded: what storedText() gives until the user touches the body.
    QString m_loadedText;

    QScrollArea* m_chipArea = nullptr;
    QWidget* m_chipRow = nullptr;
    QButtonGroup* m_chipGroup = nullptr;
    std::array<QPushButton*, kAllBodyTypes.size()> m_chips{};
    std::array<QWidget*, kAllBodyTypes.size()> m_pages{};
    QPushButton* m_formatButton = nullptr;
    QLabel* m_note = nullptr;
    QStackedWidget* m_stack = nullptr;
    ScriptCodeEditor* m_jsonEditor = nullptr;
    ScriptCodeEditor* m_textEditor = nullptr;
    ScriptCodeEditor* m_xmlEditor = nullptr;
    QLabel* m_jsonNote = nullptr;
    HeaderTable* m_urlEncodedTable = nullptr;
    HeaderTable* m_multipartTable = nullptr;
    ScriptCodeEditor* m_graphqlQuery = nullptr;
    ScriptCodeEditor* m_graphqlVariables = nullptr;
    QString m_binaryPath;
    QLabel* m_binaryName = nullptr;
    QLabel* m_binaryDetail = nullptr;
    QLabel* m_binaryNote = nullptr;
    HeaderTable::FilePicker m_filePicker;
};

} // namespace vantiro
