#include "console/cp437.h"

namespace console {
namespace {

// The IBM PC glyphs, byte by byte.  The control bytes 01h to 1Fh and 7Fh
// have pictures of their own on a PC screen, and the terminal must get
// those pictures, never the bytes, or data could steer the terminal.
// clang-format counts the bytes of the glyphs, not their width, and would
// break the rows of eight; the table reads better as the code chart does.
// clang-format off
constexpr std::string_view kUtf8Glyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•",  // 00h
    "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 08h
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨",  // 10h
    "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 18h
    " ", "!", "\"", "#", "$", "%", "&", "'",  // 20h
    "(", ")", "*", "+", ",", "-", ".", "/",  // 28h
    "0", "1", "2", "3", "4", "5", "6", "7",  // 30h
    "8", "9", ":", ";", "<", "=", ">", "?",  // 38h
    "@", "A", "B", "C", "D", "E", "F", "G",  // 40h
    "H", "I", "J", "K", "L", "M", "N", "O",  // 48h
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 50h
    "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 58h
    "`", "a", "b", "c", "d", "e", "f", "g",  // 60h
    "h", "i", "j", "k", "l", "m", "n", "o",  // 68h
    "p", "q", "r", "s", "t", "u", "v", "w",  // 70h
    "x", "y", "z", "{", "|", "}", "~", "⌂",  // 78h
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç",  // 80h
    "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 88h
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù",  // 90h
    "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 98h
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",  // A0h
    "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // A8h
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖",  // B0h
    "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // B8h
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟",  // C0h
    "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // C8h
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",  // D0h
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // D8h
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ",  // E0h
    "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // E8h
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈",  // F0h
    "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",  // F8h
};
// clang-format on

}  // namespace

std::string_view Glyph(unsigned char byte, bool is_utf8) {
  if (is_utf8) return kUtf8Glyphs[byte];
  // 00h is a blank on the PC screen as well, so an ASCII terminal can show
  // it; every other glyph outside printable ASCII it cannot.
  if (byte == 0x00) return " ";
  if (byte >= 0x20 && byte <= 0x7E) return kUtf8Glyphs[byte];
  return "?";
}

}  // namespace console
