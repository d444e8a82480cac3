#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

// The model keeps texts as Windows-1250 bytes, as the document file and the
// dialogs of the program have them.  This is the one place where they are
// turned into Unicode (UTF-8) for the screen and the command-line tool, and
// back.  The bytes 0x81, 0x83, 0x88, 0x90 and 0x98, which the code page leaves
// undefined, travel as U+0081 ... U+0098 so that nothing is lost either way.

class TextEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Windows-1250 to UTF-8.  Never fails.
std::string Cp1250ToUtf8(std::string_view cp1250);

// Appends the code point cp to out as UTF-8 (one to four bytes).
void AppendUtf8(std::string& out, char32_t cp);

// The UTF-8 decoder, a byte at a time, for readers that get a text in
// pieces.  Utf8Lead takes the first byte of a sequence of two to four bytes:
// how many bytes follow it (1 to 3) with the code point's bits of it in cp,
// or 0 for a byte that cannot begin one.  Utf8Continue adds a following byte
// (false when it is not 10xxxxxx).  Utf8Complete tells whether the code
// point made of 1 + more bytes is a character written in its shortest form
// (not a surrogate, at most U+10FFFF).
int Utf8Lead(unsigned char lead, char32_t& cp);
bool Utf8Continue(unsigned char byte, char32_t& cp);
bool Utf8Complete(char32_t cp, int more);

// UTF-8 to Windows-1250.  A character that Windows-1250 cannot hold, or
// malformed UTF-8, throws TextEncodingError with a message that names it
// ("the character 'X' (U+XXXX) has no Windows-1250 form").
std::string Utf8ToCp1250(std::string_view utf8);

// The same without exceptions: false and a message in *error on failure.
bool TryUtf8ToCp1250(std::string_view utf8, std::string& out, std::string* error = nullptr);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).  Long texts are checked many bytes at a time
// with the widest instructions the processor has; widest narrows that (the
// ways are compared in the tests).
enum class Utf8CheckWidth { Bytes, Ssse3, Avx2 };
bool IsValidUtf8(std::string_view utf8, Utf8CheckWidth widest = Utf8CheckWidth::Avx2);
// A text from the environment as UTF-8: as it is when valid, else with every
// byte past ASCII as '?' (its ASCII letters kept).
std::string CleanUtf8(std::string s);
// The number of characters (code points) of valid UTF-8.
std::size_t Utf8Length(std::string_view utf8);

// UTF-16LE bytes (as the document file's 16-bit texts hold them) to
// Windows-1250; characters without a Windows-1250 form become '?'.
std::string Utf16LeToCp1250(std::string_view utf16le);
