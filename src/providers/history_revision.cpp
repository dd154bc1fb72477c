/*
 * Carries news of written records from the history writer to the UI thread as a growing count, and
 * reads the per-request limit from the preferences. The listener set in the constructor posts a
 * queued call to the application object, and that call runs bump().
 */
#include "providers/history_revision.h"

#include "core/di/app_context.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/preferences.h"
#include "execution/history_writer.h"
#include "execution/send_history.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>

namespace vantiro {

const Provider<HistoryRevision> historyRevisionProvider{
    [](ProviderScope&) { return std::make_unique<HistoryRevision>(); }};

HistoryRevision::HistoryRevision() : ValueHolder(0) {
    if (!AppContext::isInitialized()) {
        return;
    }
    // The listener can outlive this holder, so it keeps a guarded pointer, which is tested only
    // inside the queued call.
    QPointer<HistoryRevision> self(this);
    // A run records sends faster than lists need to follow: records that arrive while a change is already on its
    // way to the UI thread ride along with it.
    auto pending = std::make_shared<std::atomic<bool>>(false);
    AppContext::instance().historyWriter().setListener([self, pending](const HistoryWriter::Written& written) {
        if (written.error) {
            qWarning() << "A send was not recorded in its history:" << QString::fromStdString(*written.error);
        }
        QCoreApplication* application = QCoreApplication::instance();
        // Only the record that turns the flag from false to true posts a call: of five arriving
        // before that call runs, the first posts and four return here. The application is tested
        // first, so the flag is not left set with no call to clear it.
        if (application == nullptr || pending->exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [self, pending] {
                // Cleared before bump(), so a record arriving while subscribers react posts a new
                // call instead of being missed.
                pending->store(false);
                if (self && !self->isDisposed()) {
                    self->bump();
                }
            },
            Qt::QueuedConnection);
    });
}

int historyKeepPerRequest(const Preferences* preferences) {
    constexpr int kMost = 100000;
    const double stored = preferences == nullptr ? send_history::kDefaultKeepPerRequest
                                                 : preferences->getDouble(PreferenceKeys::kHistoryKeepPerRequest)
                                                       .value_or(send_history::kDefaultKeepPerRequest);
    // clamp would let NaN through, and converting that to int is undefined.
    if (!std::isfinite(stored)) {
        return send_history::kDefaultKeepPerRequest;
    }
    // The fraction is dropped: 20.9 gives 20, -3 gives 0 and 250000 gives 100000.
    return static_cast<int>(std::clamp(stored, 0.0, double(kMost)));
}

} // namespace vantiro
