/*
 * Puts its own Qt message handler in place for its lifetime and restores the previous one at the
 * end. A handler is a plain function without an object, so the text goes to a static list; each
 * new capture empties it.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vantiro::test_support {

/// Collects the debug-console output while it exists.
class MessageCapture final {
public:
    MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::handle)) { s_messages.clear(); }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    [[nodiscard]] const QStringList& messages() const { return s_messages; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_messages << message; }

    inline static QStringList s_messages;
    QtMessageHandler m_previous;
};

} // namespace vantiro::test_support
