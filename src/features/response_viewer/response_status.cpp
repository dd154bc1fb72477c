/*
 * Maps status codes to colours and short texts, and failures to readable sentences, without
 * keeping any state. The bar, badge and text colours all start from the one base colour of the
 * code and are then adapted to what they are drawn on or with. Texts come from the localizations
 * passed in, and the few sentences held in the network texts are fetched by the same language
 * code.
 */
#include "features/response_viewer/response_status.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/network_texts.h"
#include "core/theme/app_colors.h"

#include <algorithm>

namespace vantiro {

// Each test relies on the earlier ones having returned, so only upper bounds are compared: 204
// fails the first and stops at the second. Everything below 200, including 0, is orange, and
// everything from 500 up reaches the last line.
QColor ResponseStatus::color(int statusCode) {
    if (statusCode < 200) {
        return QColor(0xF9, 0x73, 0x16);
    }
    if (statusCode < 300) {
        return QColor(0x22, 0xC5, 0x5E);
    }
    if (statusCode < 400) {
        return QColor(0xF9, 0x73, 0x16);
    }
    if (statusCode < 500) {
        return QColor(0xEF, 0x44, 0x44);
    }
    return QColor(0xDC, 0x26, 0x26);
}

QColor ResponseStatus::barColor(int statusCode, const QColor& surface) {
    QColor tint = color(statusCode);
    tint.setAlphaF(0.1F);
    return AppColors::composite(tint, surface);
}

// White is fixed here as the partner colour, so a label using this fill has to draw its text in
// white.
QColor ResponseStatus::badgeColor(int statusCode) {
    return AppColors::readableOn(color(statusCode), QColor(Qt::white));
}

// Contrast is measured against the tinted bar, not the bare surface, because the tint is what lies
// behind the text.
QColor ResponseStatus::textColor(int statusCode, const QColor& surface) {
    return AppColors::readableOn(color(statusCode), barColor(statusCode, surface));
}

QString ResponseStatus::text(int statusCode, const AppLocalizations& texts) {
    // Tested in this order: the success range first, then the few named codes, then the rest by range.
    if (statusCode >= 200 && statusCode < 300) {
        return texts.statusOk();
    }
    switch (statusCode) {
    case 301:
    case 302:
        return texts.statusRedirect();
    case 400:
        return texts.statusBadRequest();
    case 401:
        return texts.statusUnauthorized();
    case 403:
        return texts.statusForbidden();
    case 404:
        return texts.statusNotFound();
    default:
        break;
    }
    // Only unnamed codes outside 2xx get here: 304 and 422 are unknown, 503 is a server error. A
    // code of 0 also counts as unknown.
    return statusCode < 500 ? texts.statusUnknown() : texts.statusServerError();
}

QString ResponseStatus::failureReason(const HttpFailure& failure, const AppLocalizations& texts) {
    QString reason;
    // There is no default, so a new failure kind needs its own case; otherwise the reason stays
    // empty.
    switch (failure.kind) {
    case HttpFailure::Kind::InvalidRequest:
        reason = texts.failureInvalidRequest();
        break;
    case HttpFailure::Kind::HostNotFound:
        reason = texts.failureHostNotFound();
        break;
    case HttpFailure::Kind::CouldNotConnect:
        reason = texts.failureCouldNotConnect();
        break;
    case HttpFailure::Kind::TimedOut:
        reason = texts.failureTimedOut();
        break;
    case HttpFailure::Kind::TlsError:
        reason = texts.failureTlsError();
        break;
    case HttpFailure::Kind::ProxyFailed:
        reason = NetworkTexts::forLanguage(texts.languageCode()).failureProxy;
        break;
    case HttpFailure::Kind::CertificateUnreadable:
        reason = NetworkTexts::forLanguage(texts.languageCode()).failureCertificateUnreadable;
        break;
    case HttpFailure::Kind::ClientCertificateFailed:
        reason = NetworkTexts::forLanguage(texts.languageCode()).failureClientCertificate;
        break;
    case HttpFailure::Kind::TooManyRedirects:
        reason = texts.failureTooManyRedirects();
        break;
    case HttpFailure::Kind::BodyTooLarge:
        reason = texts.failureBodyTooLarge();
        break;
    case HttpFailure::Kind::FileUnreadable:
        reason = texts.failureFileUnreadable();
        break;
    case HttpFailure::Kind::Cancelled:
        reason = texts.failureCancelled();
        break;
    case HttpFailure::Kind::ScriptError:
        reason = texts.failureScriptError();
        break;
    case HttpFailure::Kind::Other:
        reason = texts.failureOther();
        break;
    }
    // simplified() folds line breaks and runs of spaces into single spaces, so a detail of several
    // lines fits in one sentence.
    const QString detail = texts.failureDetail(QString::fromStdString(failure.detail).simplified());
    return detail.isEmpty() ? reason : reason + u": " + detail;
}

int ResponseStatus::gutterWidth(qsizetype lineCount) {
    int digits = 1;
    // Counts decimal digits by dividing: 1000 goes to 100, 10 and 1, giving 4 digits and a width
    // of 36 + 32 = 68. A count of 0 is raised to 1 first, and one digit gives 44.
    for (qsizetype rest = std::max<qsizetype>(lineCount, 1); rest >= 10; rest /= 10) {
        ++digits;
    }
    return std::max(44, 36 + 8 * digits);
}

} // namespace vantiro
