#pragma once
// File names between the file system and the window. Linux names are bytes, and need not be
// UTF-8 (a folder named in Latin-1 by an older system, say); Qt's own conversions turn such
// bytes into U+FFFD and lose them. These keep every byte: a byte that is not part of valid
// UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80) in the text (the scheme Python
// calls "surrogateescape"), shown as a replacement mark, and goes back as the same byte.
// Text typed by the user is plain Unicode and goes out as UTF-8.
//
// Any thread.

#include <QString>
#include <QUrl>
#include <string>

namespace tw {

QString FileNameToText(const std::string& bytes);
std::string TextToFileName(const QString& text);

// The local file a "file:" link names, as bytes (from its percent-encoded form, so that no
// byte is lost); empty for anything else.
std::string LocalFileOfUrl(const QUrl& url);

}  // namespace tw
