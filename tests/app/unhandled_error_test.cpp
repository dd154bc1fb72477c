/*
 * Checks that an exception thrown in an event handler is printed and does not stop event delivery.
 * An object that throws on one event type receives it once directly and once through the queue,
 * while a message capture collects the output. Both ways pass through the application object's
 * notify().
 */
#include "message_capture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

class ThrowingObject final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("boom");
        }
        return QObject::event(event);
    }
};

TEST(UnhandledErrorTest, EventHandlerThrows_ErrorIsPrintedAndTheLoopGoesOn) {
    test_support::MessageCapture capture;
    ThrowingObject object;
    QEvent event(QEvent::User);
    // The throwing handler gives no result, so the event counts as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));

    // Posted events go through the same path; the next event is still delivered.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    bool delivered = false;
    // Queued behind the throwing event for the same object, so it runs only if the loop got past
    // the exception.
    QMetaObject::invokeMethod(
        &object, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);

    ASSERT_EQ(capture.messages().size(), 2);
    for (const QString& message : capture.messages()) {
        // The newline in the expected start means that the exception's text ends there; more lines
        // may follow.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Unhandled error: boom\n"))) << message.toStdString();
    }
}

} // namespace
} // namespace vantiro
