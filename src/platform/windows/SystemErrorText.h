// What Windows says of one of its error codes, in the user's language.
#pragma once

#include <QString>
#include <windows.h>

QString SystemErrorText(DWORD error);
