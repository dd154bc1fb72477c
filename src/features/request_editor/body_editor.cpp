/*
 * Edits the body of a request, with one chip and one stacked page for each kind of body, and turns
 * what the pages hold into the single text that is stored. A stored text comes in through load()
 * or apply(), and fill() spreads it over the widgets of its kind. Edits in the pages and a change
 * of chip both go through contentEdited(), which records the kind, marks the body as touched and
 * emits edited(). Until that mark is set, storedText() hands back the loaded text as it came, and
 * afterwards it builds the text from the widgets. Switching kinds leaves the other pages filled,
 * so what they held is there on the way back.
 */
#include "features/request_editor/body_editor.h"
#include "widgets/placeholder_marker.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/tool_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/body_formatter.h"
#include "core/utils/byte_size.h"
#include "core/utils/json_pretty_printer.h"
#include "domain/entities/body_content.h"
#include "features/request_editor/script_code_editor.h"

#include <nlohmann/json.hpp>

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace vantiro {

namespace {

constexpr int kPageMargin = 12;
constexpr int kNotePixelSize = 12;

// Chips and pages are both stored under this index, so the enum values must stay within those
// arrays.
size_t indexOf(BodyType type) {
    return static_cast<size_t>(type);
}

// The object name of a chip: a type named "xml" gives "bodyXmlChipButton". The type's name must
// not be empty, as its first letter is raised in place.
QString chipName(BodyType type) {
    QString name = QString::fromLatin1(toName(type).data(), static_cast<qsizetype>(toName(type).size()));
    name[0] = name[0].toUpper();
    return QStringLiteral("body") + name + QStringLiteral("ChipButton");
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The empty string after it is reached only by a value outside the enum.
QString label(BodyType type) {
    const AppLocalizations& texts = AppLocalizations::current();
    switch (type) {
    case BodyType::none:
        return texts.bodyTypeNone();
    case BodyType::json:
        return texts.bodyTypeJson();
    case BodyType::text:
        return texts.bodyTypeText();
    case BodyType::xml:
        return texts.bodyTypeXml();
    case BodyType::formUrlEncoded:
        return texts.bodyTypeFormUrlEncoded();
    case BodyType::multipartForm:
        return texts.bodyTypeMultipartForm();
    case BodyType::graphql:
        return texts.bodyTypeGraphql();
    case BodyType::binary:
        return texts.bodyTypeBinary();
    }
    return {};
}

// {{name}} placeholders are not JSON, but a body that uses them where a value goes is what the user means to
// send. Each is replaced by `with(index)` before the text is checked or formatted.
std::string replacePlaceholders(const QString& text, const std::function<std::string(qsizetype, int)>& with) {
    std::string bytes = text.toStdString();
    // The spans are found in the UTF-8 bytes rather than in the QString, so their starts and
    // lengths fit the std::string being changed even when the text has characters beyond ASCII.
    const QVector<QPair<int, int>> spans = ScriptCodeEditor::placeholderSpans(QByteArray::fromStdString(bytes));
    // From the last span to the first: a replacement of another length shifts only the text behind
    // it, so the starts still to be used stay right. The index passed on is still the
    // placeholder's place in reading order.
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        const auto [start, length] = spans[i];
        bytes.replace(static_cast<size_t>(start), static_cast<size_t>(length), with(i, length));
    }
    return bytes;
}

// Records where a JSON text stops parsing.
class ErrorPosition final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Each event handler returns true to let the parser go on, so that only parse_error() ends the
    // run.
    bool null() override { return true; }
    bool boolean(bool /*value*/) override { return true; }
    bool number_integer(number_integer_t /*value*/) override { return true; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
    bool string(string_t& /*value*/) override { return true; }
    bool binary(binary_t& /*value*/) override { return true; }
    bool start_object(std::size_t /*size*/) override { return true; }
    bool key(string_t& /*value*/) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t /*size*/) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& /*token*/,
                     const nlohmann::detail::exception& /*error*/) override {
        // The position counts the bytes read, the offending one included. Returning false stops
        // the parser at this first error.
        byte = position;
        return false;
    }

    std::size_t byte = 0;
};

// The line and column (1-based, in characters) where `json` stops being JSON, or nullopt when it is JSON.
std::optional<std::pair<qint64, qint64>> jsonError(const QString& text) {
    // Same length, so positions in the checked text are positions in the user's.
    const std::string json =
        replacePlaceholders(text, [](qsizetype, int length) { return "0" + std::string(static_cast<size_t>(length) - 1, ' '); });
    // A blank body is not reported as an error. The slower search for the position runs only once
    // the text is known to be invalid.
    if (json.find_first_not_of(" \t\r\n") == std::string::npos || JsonPrettyPrinter::isValid(json)) {
        return std::nullopt;
    }
    ErrorPosition sax;
    // The result is dropped because the text has already failed the check; the parse is run for
    // the position it leaves in `sax`.
    static_cast<void>(nlohmann::json::sax_parse(json, &sax));
    // The parser counts the byte it stopped at from one; past the end when the text ends too early.
    const size_t end = std::min(sax.byte > 0 ? sax.byte - 1 : 0, json.size());
    qint64 line = 1;
    qint64 column = 1;
    for (size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        if (c == '\n') {
            ++line;
            // UTF-8 continuation bytes have the form 10xxxxxx and do not move the column, so a
            // two-byte letter such as é counts as one character.
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::pair{line, column};
}

// The text pretty-printed, its placeholders kept; nullopt when it is not JSON.
std::optional<QString> formattedJson(const QString& text) {
    // Each placeholder becomes a number the formatter copies as written, then comes back.
    static const std::string kMarker = "-0.0e-7357";
    const std::string original = text.toStdString();
    // A text that already holds the marker could not be told from a masked placeholder afterwards,
    // so it is left unformatted.
    if (original.find(kMarker) != std::string::npos) {
        return std::nullopt;
    }
    // The index is padded to six digits, so index 12 ends in 000012. The digits extend the
    // exponent, which keeps the token a valid JSON number, and the equal width up to index 999999
    // keeps one token from being the beginning of another.
    const auto token = [](qsizetype index) {
        const std::string digits = std::to_string(index);
        return kMarker + std::string(6 - std::min<size_t>(digits.size(), 6), '0') + digits;
    };
    // The originals are kept in the order of the spans, the same order replacePlaceholders()
    // numbers them in, so placeholders[i] belongs to token(i).
    std::vector<std::string> placeholders;
    const QVector<QPair<int, int>> spans = ScriptCodeEditor::placeholderSpans(QByteArray::fromStdString(original));
    for (const auto& [start, length] : spans) {
        placeholders.push_back(original.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
    }
    const std::string masked = replacePlaceholders(text, [&token](qsizetype index, int) { return token(index); });
    std::optional<std::string> formatted = JsonPrettyPrinter::format(masked, formattedSizeLimit(masked.size()));
    if (!formatted) {
        return std::nullopt;
    }
    // Every token was put in once, so replacing the first match is enough. This works for a
    // placeholder inside a string as well as for one that stands alone as a value, since the token
    // is found as plain text.
    for (size_t i = 0; i < placeholders.size(); ++i) {
        const std::string marker = token(static_cast<qsizetype>(i));
        if (const size_t at = formatted->find(marker); at != std::string::npos) {
            formatted->replace(at, marker.size(), placeholders[i]);
        }
    }
    return QString::fromStdString(*formatted);
}

// The table shows form fields as header rows; fieldsOf() is the way back. A missing content type
// stays missing rather than becoming an empty one, because fieldsOf() treats the two differently.
HeaderRows rowsOf(const std::vector<FormField>& fields) {
    HeaderRows rows;
    rows.reserve(static_cast<qsizetype>(fields.size()));
    for (const FormField& field : fields) {
        rows.push_back(HeaderRow{QString::fromStdString(field.key), QString::fromStdString(field.value), field.enabled,
                                 field.type == FormField::Type::file,
                                 field.contentType ? std::optional(QString::fromStdString(*field.contentType))
                                                   : std::nullopt});
    }
    return rows;
}

// The reverse of rowsOf(), except that wholly blank lines are dropped. A row with an empty key and
// value is still kept if it is marked as a file or has a content type; being switched off does not
// save a blank one.
std::vector<FormField> fieldsOf(const HeaderRows& rows) {
    std::vector<FormField> fields;
    for (const HeaderRow& row : rows) {
        // A line added and left blank is not a field.
        if (row.key.isEmpty() && row.value.isEmpty() && !row.contentType && !row.file) {
            continue;
        }
        fields.push_back(FormField{row.key.toStdString(), row.value.toStdString(), row.enabled,
                                   row.file ? FormField::Type::file : FormField::Type::text,
                                   row.contentType ? std::optional(row.contentType->toStdString()) : std::nullopt});
    }
    return fields;
}

// A note starts hidden and its text can be selected for copying. It gets its colour later from
// applyTheme(), so a new note has to be added to the list there.
QLabel* noteLabel(const QString& objectName, QWidget* parent) {
    auto* note = new QLabel(parent);
    note->setObjectName(objectName);
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = note->font();
    font.setPixelSize(kNotePixelSize);
    note->setFont(font);
    note->hide();
    return note;
}

} // namespace

BodyEditor::BodyEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bodyPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, kPageMargin);
    column->setSpacing(10);

    // The chips scroll sideways rather than widen the editor when it is narrow (a response panel beside it, or
    // the longer Spanish names).
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    m_chipArea = new QScrollArea(this);
    QScrollArea* chipArea = m_chipArea;
    chipArea->setObjectName(QStringLiteral("bodyKindScrollArea"));
    chipArea->setFrameShape(QFrame::NoFrame);
    chipArea->setWidgetResizable(true);
    chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_chipRow = new QWidget(chipArea);
    QWidget* chipRow = m_chipRow;
    chipRow->setObjectName(QStringLiteral("bodyKindChips"));
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    m_chipGroup = new QButtonGroup(this);
    // The group keeps one chip checked when the user clicks; showType() lifts this for a moment to
    // set the chips itself.
    m_chipGroup->setExclusive(true);
    for (const BodyType type : kAllBodyTypes) {
        auto* chip = new QPushButton(label(type), chipRow);
        chip->setObjectName(chipName(type));
        chip->setProperty("kind", QStringLiteral("chip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        m_chipGroup->addButton(chip);
        chips->addWidget(chip);
        // Connected to clicked, which setChecked() does not emit, so showType() can update the
        // chips without starting another change of kind.
        connect(chip, &QPushButton::clicked, this, [this, type] { choose(type); });
        m_chips[indexOf(type)] = chip;
    }
    chips->addStretch(1);
    chipArea->setWidget(chipRow);
    top->addWidget(chipArea, 1);
    m_formatButton = new QPushButton(AppLocalizations::current().formatBody(), this);
    m_formatButton->setObjectName(QStringLiteral("bodyFormatButton"));
    m_formatButton->setProperty("kind", QStringLiteral("text"));
    m_formatButton->setCursor(Qt::PointingHandCursor);
    m_formatButton->setAutoDefault(false);
    connect(m_formatButton, &QPushButton::clicked, this, &BodyEditor::formatJson);
    top->addWidget(m_formatButton);
    column->addLayout(top);

    m_note = noteLabel(QStringLiteral("bodyNoteLabel"), this);
    column->addWidget(m_note);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("bodyKindStackedWidget"));
    // The pages are editors and scrolling tables that cope with little room: the tallest and widest of them (the
    // GraphQL pair) must not set how small the whole request editor can be when the response panel shares it.
    m_stack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // All pages are built up front, because fill(), setPlaceholderContext() and applyTheme() use
    // their widgets whichever kind is chosen.
    for (const BodyType type : kAllBodyTypes) {
        QWidget* page = nullptr;
        switch (type) {
        case BodyType::none:
            page = new QWidget(m_stack);
            break;
        case BodyType::json:
        case BodyType::text:
        case BodyType::xml:
            page = buildCodePage(type);
            break;
        case BodyType::formUrlEncoded:
        case BodyType::multipartForm:
            page = buildFormPage(type);
            break;
        case BodyType::graphql:
            page = buildGraphqlPage();
            break;
        case BodyType::binary:
            page = buildBinaryPage();
            break;
        }
        m_stack->addWidget(page);
        // Pages are looked up by kind through this array, so nothing depends on their order in the
        // stack.
        m_pages[indexOf(type)] = page;
    }
    column->addWidget(m_stack, 1);
    // These calls come last: applyTheme() colours labels that the page builders create, and
    // showType() needs every chip and page in place.
    applyTheme();
    fitChips();
    showType();
}

// Builds the page for JSON, XML or plain text and stores its editor in the member that
// codeEditor() returns for that kind. Only the JSON page gets a note of its own, where checkJson()
// reports the position of an error.
QWidget* BodyEditor::buildCodePage(BodyType type) {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* page = new QWidget(m_stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const ScriptCodeEditor::Language language = type == BodyType::json  ? ScriptCodeEditor::Language::json
                                                : type == BodyType::xml ? ScriptCodeEditor::Language::xml
                                                                        : ScriptCodeEditor::Language::plainText;
    const QString hint = type == BodyType::json  ? texts.bodyHint()
                         : type == BodyType::xml ? QStringLiteral("<root>\n  <key>value</key>\n</root>")
                                                 : QString();
    auto* editor = new ScriptCodeEditor(hint, page, language);
    editor->setObjectName(QString::fromLatin1(toName(type).data(), static_cast<qsizetype>(toName(type).size())) +
                          QStringLiteral("BodyEditor"));
    layout->addWidget(editor, 1);
    // The kind is captured with the connection, so an edit also says which kind the body now has.
    // That is how typing into the text editor turns a body of unknown kind into a text body.
    connect(editor, &ScriptCodeEditor::edited, this, [this, type] { contentEdited(type); });
    if (type == BodyType::json) {
        m_jsonEditor = editor;
        m_jsonNote = noteLabel(QStringLiteral("bodyJsonNoteLabel"), page);
        layout->addWidget(m_jsonNote);
    } else if (type == BodyType::xml) {
        m_xmlEditor = editor;
    } else {
        m_textEditor = editor;
    }
    return page;
}

// Both form kinds use the same table class and differ in its columns. The table is made without a
// parent and handed to scrollingPage(), which returns the page for the stack.
QWidget* BodyEditor::buildFormPage(BodyType type) {
    const AppLocalizations& texts = AppLocalizations::current();
    const bool multipart = type == BodyType::multipartForm;
    auto* table = new HeaderTable({texts.noFormFields(), texts.addField(), texts.removeField(), texts.key(), texts.value()},
                                  nullptr, multipart ? HeaderTable::Columns::multipartParts : HeaderTable::Columns::keyValue);
    table->setObjectName(multipart ? QStringLiteral("multipartFormHeaderTable")
                                   : QStringLiteral("formUrlEncodedHeaderTable"));
    // The changed rows are set on the table before the edit is reported, because storedText()
    // reads them from there when a listener of edited() asks for it. This relies on setRows() not
    // emitting rowsChanged, or the handler would call itself again.
    connect(table, &HeaderTable::rowsChanged, this, [this, type](const HeaderRows& rows) {
        setFormRows(type, rows);
        contentEdited(type);
    });
    (multipart ? m_multipartTable : m_urlEncodedTable) = table;
    return HeaderTable::scrollingPage(table, m_stack, 0);
}

QWidget* BodyEditor::buildGraphqlPage() {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* splitter = new QSplitter(Qt::Vertical, m_stack);
    splitter->setObjectName(QStringLiteral("graphqlSplitter"));
    // Neither the query nor the variables can be dragged down to nothing, so both parts of the
    // body stay in sight.
    splitter->setChildrenCollapsible(false);
    m_graphqlQuery = new ScriptCodeEditor(QStringLiteral("query {\n  viewer { id }\n}"), nullptr,
                                          ScriptCodeEditor::Language::plainText);
    m_graphqlQuery->setObjectName(QStringLiteral("graphqlQueryEditor"));
    m_graphqlVariables = new ScriptCodeEditor(QStringLiteral("{\n  \"id\": 1\n}"), nullptr,
                                              ScriptCodeEditor::Language::json);
    m_graphqlVariables->setObjectName(QStringLiteral("graphqlVariablesEditor"));
    splitter->addWidget(titledCodeEditor(texts.graphqlQuery(), m_graphqlQuery, splitter));
    splitter->addWidget(titledCodeEditor(texts.graphqlVariables(), m_graphqlVariables, splitter));
    // Spare height is shared at about 3 to 2: of 100 extra pixels the query gets some 60 and the
    // variables 40.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    for (ScriptCodeEditor* editor : {m_graphqlQuery, m_graphqlVariables}) {
        // Either editor reports the same kind, since storedText() joins the two texts into one
        // body. The variables are not checked the way a JSON body is.
        connect(editor, &ScriptCodeEditor::edited, this, [this] { contentEdited(BodyType::graphql); });
    }
    return splitter;
}

QWidget* BodyEditor::buildBinaryPage() {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* page = new QWidget(m_stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    auto* line = new QHBoxLayout();
    line->setSpacing(12);
    auto* choose = new QPushButton(texts.chooseFile(), page);
    choose->setObjectName(QStringLiteral("bodyChooseFileButton"));
    choose->setCursor(Qt::PointingHandCursor);
    choose->setAutoDefault(false);
    line->addWidget(choose);
    m_binaryName = new QLabel(page);
    m_binaryName->setObjectName(QStringLiteral("bodyFileNameLabel"));
    m_binaryName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_binaryName->font();
    bold.setWeight(QFont::DemiBold);
    m_binaryName->setFont(bold);
    line->addWidget(m_binaryName);
    m_binaryDetail = new QLabel(page);
    m_binaryDetail->setObjectName(QStringLiteral("bodyFileSizeLabel"));
    line->addWidget(m_binaryDetail);
    line->addStretch(1);
    layout->addLayout(line);
    m_binaryNote = noteLabel(QStringLiteral("bodyFileNoteLabel"), page);
    layout->addWidget(m_binaryNote);
    layout->addStretch(1);
    // The picker set by setFilePicker() takes the place of the file dialog, and both start from
    // the current path. An empty answer means nothing was chosen and leaves the old path and the
    // body untouched.
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString chosen = m_filePicker ? m_filePicker(m_binaryPath)
                                            : QFileDialog::getOpenFileName(this, AppLocalizations::current().chooseFile(),
                                                                           m_binaryPath);
        if (!chosen.isEmpty()) {
            m_binaryPath = chosen;
            showBinaryFile();
            contentEdited(BodyType::binary);
        }
    });
    return page;
}

// Has to reach the editors of all kinds, not just the one on show, as a change of kind does not
// set the context again.
void BodyEditor::setPlaceholderContext(PlaceholderContext* context) {
    for (ScriptCodeEditor* editor :
         {m_jsonEditor, m_textEditor, m_xmlEditor, m_graphqlQuery, m_graphqlVariables}) {
        editor->setPlaceholderContext(context);
    }
    for (HeaderTable* table : {m_urlEncodedTable, m_multipartTable}) {
        // The decorator holds the bare pointer, so the context must stay alive for as long as the
        // tables may apply it to a field.
        table->setFieldDecorator([context](QLineEdit* field) { PlaceholderMarker::attach(field, context); });
    }
}

void BodyEditor::setFilePicker(const HeaderTable::FilePicker& picker) {
    // Kept here for the binary page and passed on to the multipart table, whose rows can also be
    // files.
    m_filePicker = picker;
    m_multipartTable->setFilePicker(picker);
}

// Shows a stored body without counting it as an edit. While m_touched is false, storedText()
// returns exactly this text, so a body that cannot be read or is of unknown kind is kept as it
// was. That relies on filling the widgets not emitting their edit signals, since contentEdited()
// would set the flag.
void BodyEditor::load(BodyType type, const QString& storedText, const std::optional<QString>& unknownKind) {
    m_type = type;
    m_touched = false;
    m_unknownKind = unknownKind.has_value();
    m_loadedText = storedText;
    showNote(QString());
    // An unknown kind is tested first, because `type` then does not say how the text is to be
    // read.
    if (unknownKind) {
        // Shown where it can be read and copied; editing it makes it a text body.
        m_textEditor->setText(storedText);
        showNote(AppLocalizations::current().bodyKindUnknown(*unknownKind));
    } else if (type == BodyType::none) {
        // A body kept under "none" waits under JSON, where a switch back finds it.
        m_jsonEditor->setText(storedText);
    } else if (const std::optional<QString> reason = fill(type, storedText)) {
        // The page of the chosen kind cannot show this text, so it is offered under the text chip,
        // but only if that editor is empty and nothing in it would be overwritten.
        if (m_textEditor->text().isEmpty()) {
            m_textEditor->setText(storedText);
        }
        showNote(AppLocalizations::current().bodyUnreadable(*reason));
    }
    showType();
}

// Unlike load(), this marks the body as touched, so storedText() answers from the widgets from now
// on. If the text cannot be read, the note says so and the widgets keep what they held. It does
// not emit edited() itself.
void BodyEditor::apply(BodyType type, const QString& storedText) {
    m_type = type;
    m_touched = true;
    m_unknownKind = false;
    showNote(QString());
    // Under "none" the editors are left alone, so their contents are still there when another kind
    // is chosen.
    if (type != BodyType::none) {
        if (const std::optional<QString> reason = fill(type, storedText)) {
            showNote(AppLocalizations::current().bodyUnreadable(*reason));
        }
    }
    showType();
}

// Puts the text into the widgets of one kind and returns the reason when it cannot be read, or
// nullopt on success. Only std::invalid_argument is turned into a reason; other exceptions reach
// the caller.
std::optional<QString> BodyEditor::fill(BodyType type, const QString& storedText) {
    try {
        switch (type) {
        case BodyType::none:
            break;
        case BodyType::json:
        case BodyType::text:
        case BodyType::xml:
            codeEditor(type)->setText(storedText);
            break;
        case BodyType::formUrlEncoded:
        case BodyType::multipartForm:
            setFormRows(type, rowsOf(BodyContent::readFields(storedText.toStdString())));
            break;
        case BodyType::graphql: {
            // The whole body is read before either editor is changed, so a failure cannot leave a
            // new query beside old variables.
            const GraphqlBody body = BodyContent::readGraphql(storedText.toStdString());
            m_graphqlQuery->setText(QString::fromStdString(body.query));
            m_graphqlVariables->setText(QString::fromStdString(body.variables));
            break;
        }
        case BodyType::binary:
            m_binaryPath = QString::fromStdString(BodyContent::readBinary(storedText.toStdString()).path);
            break;
        }
    } catch (const std::invalid_argument& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

QString BodyEditor::storedText() const {
    // Writing an unedited body anew could change its form or lose what could not be read, so the
    // loaded text is returned unchanged.
    if (!m_touched) {
        return m_loadedText;
    }
    switch (m_type) {
    // A touched body of kind "none" gives an empty text even though the editors may still be full:
    // choosing None on a JSON body yields an empty string, and choosing JSON again brings the text
    // back from its editor.
    case BodyType::none:
        break;
    case BodyType::json:
    case BodyType::text:
    case BodyType::xml:
        return codeEditor(m_type)->text();
    case BodyType::formUrlEncoded:
    case BodyType::multipartForm:
        return QString::fromStdString(BodyContent::writeFields(fieldsOf(formTable(m_type)->rows())));
    case BodyType::graphql:
        return QString::fromStdString(
            BodyContent::writeGraphql({m_graphqlQuery->text().toStdString(), m_graphqlVariables->text().toStdString()}));
    case BodyType::binary:
        return QString::fromStdString(BodyContent::writeBinary({m_binaryPath.toStdString()}));
    }
    return {};
}

QString BodyEditor::note() const {
    // Asks isHidden() rather than isVisible(), which would also be false while the window or an
    // enclosing page is not shown.
    return m_note->isHidden() ? QString() : m_note->text();
}

void BodyEditor::choose(BodyType type) {
    // Clicking the chip of the current kind is not an edit. For a body of unknown kind any chip is
    // one, even that of the type already in m_type, because the body then takes on a known kind.
    if (type != m_type || m_unknownKind) {
        contentEdited(type);
    }
    showType();
}

void BodyEditor::contentEdited(BodyType type) {
    // An edit in the editor shown for a body of unknown kind makes it a body of that editor's kind.
    const bool kindChanges = m_type != type || m_unknownKind;
    m_type = type;
    m_touched = true;
    m_unknownKind = false;
    if (kindChanges) {
        showType();
    }
    // The note spoke of the text as it was loaded, which the edit has now replaced.
    showNote(QString());
    if (type == BodyType::json) {
        checkJson();
    }
    // Emitted last, so that a listener calling storedText() gets the new kind and content.
    emit edited();
}

void BodyEditor::showType() {
    // No chip stands for a kind this version does not know; its text shows in the text editor.
    m_chipGroup->setExclusive(false);
    for (const BodyType type : kAllBodyTypes) {
        m_chips[indexOf(type)]->setChecked(type == m_type && !m_unknownKind);
    }
    m_chipGroup->setExclusive(true);
    m_chipArea->ensureWidgetVisible(m_chips[indexOf(m_type)], 0, 0);
    m_stack->setCurrentWidget(m_pages[indexOf(m_unknownKind ? BodyType::text : m_type)]);
    m_formatButton->setVisible(m_type == BodyType::json);
    // Content can arrive through load() or apply() without an edit, so the JSON check is run here
    // too. For a file, its size and presence are read from disk again each time.
    if (m_type == BodyType::json) {
        checkJson();
    } else if (m_type == BodyType::binary) {
        showBinaryFile();
    }
}

void BodyEditor::setFormRows(BodyType type, HeaderRows rows) {
    formTable(type)->setRows(rows);
}

// Refreshes the JSON page's note and the format button. The result only informs: an invalid text
// is still stored as written. A blank text shows no error, but the button is off as there is
// nothing to format.
void BodyEditor::checkJson() {
    const std::optional<std::pair<qint64, qint64>> error = jsonError(m_jsonEditor->text());
    if (error) {
        m_jsonNote->setText(AppLocalizations::current().invalidJson(error->first, error->second));
    }
    m_jsonNote->setVisible(error.has_value());
    m_formatButton->setEnabled(!error && !m_jsonEditor->text().trimmed().isEmpty());
}

void BodyEditor::formatJson() {
    // Without a result, for text that is not JSON or that contains the formatter's marker, the
    // editor stays as it is.
    if (const std::optional<QString> formatted = formattedJson(m_jsonEditor->text())) {
        // Reported by the editor as the user's edit, so it is saved and can be undone.
        m_jsonEditor->replaceText(*formatted);
    }
}

void BodyEditor::showBinaryFile() {
    const AppLocalizations& texts = AppLocalizations::current();
    // With no file chosen there is nothing to miss, so the "not found" note is hidden as well.
    if (m_binaryPath.isEmpty()) {
        m_binaryName->setText(texts.noFileChosen());
        m_binaryDetail->clear();
        m_binaryNote->hide();
        return;
    }
    const QFileInfo file(m_binaryPath);
    m_binaryName->setText(file.fileName());
    m_binaryName->setToolTip(QDir::toNativeSeparators(m_binaryPath));
    // A folder fails this test like a missing file does. The path is kept either way and still
    // goes into the stored text, so the body is whole again once the file is back.
    if (file.isFile()) {
        // Only the first character of the language's decimal point is used, and a full stop stands
        // in when none is set.
        const char point = ToolTexts::current().decimalPoint.isEmpty() ? '.' : ToolTexts::current().decimalPoint[0].toLatin1();
        m_binaryDetail->setText(QString::fromStdString(formatByteSize(static_cast<std::uint64_t>(file.size()), point)) +
                                QStringLiteral(" \u00B7 ") + QDir::toNativeSeparators(file.absolutePath()));
        m_binaryNote->hide();
    } else {
        m_binaryDetail->setText(QDir::toNativeSeparators(file.absolutePath()));
        m_binaryNote->setText(texts.fileNotFound());
        m_binaryNote->show();
    }
}

void BodyEditor::showNote(const QString& text) {
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

// Every kind other than JSON and XML gets the text editor, so callers must ask only for the three
// code kinds.
ScriptCodeEditor* BodyEditor::codeEditor(BodyType type) const {
    return type == BodyType::json ? m_jsonEditor : type == BodyType::xml ? m_xmlEditor : m_textEditor;
}

// Anything but multipart gets the URL-encoded table, so this is meant for the two form kinds
// alone.
HeaderTable* BodyEditor::formTable(BodyType type) const {
    return type == BodyType::multipartForm ? m_multipartTable : m_urlEncodedTable;
}

void BodyEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new style can change both the colours and the size the chips ask for, so the height of the
    // chip row is worked out again too.
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
        fitChips();
    }
}

void BodyEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The height set here depends on the width alone, so the resize it may cause comes to the same
    // result and settles.
    fitChips();
}

void BodyEditor::fitChips() {
    // The row's height, and the scroll bar's under it only while the chips do not fit.
    const QSize row = m_chipRow->sizeHint();
    // A row 700 wide and 30 high in an area 500 wide needs the scroll bar, so with a bar 12 high
    // the area becomes 42 high; in an area 800 wide it is 30.
    const bool scrolls = row.width() > m_chipArea->width();
    m_chipArea->setFixedHeight(row.height() + (scrolls ? m_chipArea->horizontalScrollBar()->sizeHint().height() : 0));
}

void BodyEditor::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    // Sets only the text colour on a copy of each label's palette, leaving its other colours
    // alone. The labels must exist by now, so this cannot run before the pages are built.
    for (QLabel* note : {m_note, m_jsonNote, m_binaryNote}) {
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, colors.error);
        note->setPalette(palette);
    }
    QPalette subdued = m_binaryDetail->palette();
    subdued.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_binaryDetail->setPalette(subdued);
}

} // namespace vantiro
