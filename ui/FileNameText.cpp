/*
 * Converts file names between raw bytes and Qt text, letting bytes that are not UTF-8 survive the
 * round trip. One direction decodes valid sequences and escapes each other byte as a lone
 * surrogate; the other turns those surrogates back into bytes and encodes the rest. Both rely on
 * the same escape range, and on the decoder refusing encoded surrogates. Links skip the text stage
 * and go from percent-encoding directly to bytes.
 */
#include "ui/FileNameText.h"

#include <QByteArray>

namespace tw {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + the byte (0x80 ... 0xFF)

// The length of the valid UTF-8 sequence at `at` (1 ... 4), or 0 when there is none.
std::size_t Utf8SequenceAt(const std::string& s, std::size_t at, char32_t& code) {
    // Unsigned, since a plain char may be negative for 0x80 and up and would fail the range tests.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        // Continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1 (only overlong forms) and 0xF5 upwards
        // (past U+10FFFF) cannot begin a sequence.
        return 0;
    }
    // Must precede the loop, which reads the continuation bytes: a sequence cut off by the end of
    // the name is invalid.
    if (at + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates (they would be read back as escaped bytes) and values past
    // Unicode are not valid UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

QString FileNameToText(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = Utf8SequenceAt(bytes, at, code);
        if (length == 0) {
            text +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            // Skips just the bad byte, so the next one is tested afresh: E2 41 becomes an escape
            // followed by "A".
            ++at;
            continue;
        }
        const char32_t one[1] = {code};
        text += QString::fromUcs4(one, 1);
        at += length;
    }
    return text;
}

std::string TextToFileName(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs are tested before escapes, because a pair's low half can lie in the escape range:
        // U+1F480 is D83D DC80.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            // 0xDCE9 goes back to the byte 0xE9.
            out += static_cast<char>(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(out, 0xFFFD);  // a lone surrogate that stands for no byte
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string LocalFileOfUrl(const QUrl& url) {
    if (!url.isLocalFile()) return std::string();
    // The fully encoded path is plain ASCII, so Latin-1 loses nothing; %E9 then decodes to the
    // single byte 0xE9.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return QByteArray::fromPercentEncoding(encoded).toStdString();
}

}  // namespace tw
