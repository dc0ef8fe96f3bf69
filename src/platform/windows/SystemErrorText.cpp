/*
 * Asks Windows for an error code's message, falling back to the bare number where there is none.
 */
#include "SystemErrorText.h"

QString SystemErrorText(DWORD error) {
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString said =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(error);
    // FormatMessageW allocated this buffer; LocalFree accepts null.
    LocalFree(text);
    return said;
}
