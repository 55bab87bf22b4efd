/*
 * Writes random JSON-like text from a seed and an index. A Builder draws one family of reply, has
 * that family's method append its text to a shared buffer, and sometimes damages the result.
 * Families with varied objects first fill a pool of key lists and set a size budget; the recursive
 * value writer takes its objects from the pool and falls back to scalars once the depth or the
 * budget is used up. Table entries go out as they stand, so they carry their own escapes. A
 * Builder's draws share one engine, so adding or moving one changes what follows for the same
 * seed.
 */
#include "tests/support/json_reply_generator.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace ws::test {

namespace {

// Keys as they stand in the JSON text: raw UTF-8, \u escapes, escapes of
// plain letters (the same key as the letters), and some over 15 bytes.
constexpr std::array<std::string_view, 40> kInvoiceKeys = {"numero",
                                                           "fecha",
                                                           "serie",
                                                           "cliente",
                                                           "nif",
                                                           "nombre",
                                                           "direcci\xC3\xB3n",
                                                           "poblaci\\u00f3n",
                                                           "importe",
                                                           "base",
                                                           "iva",
                                                           "total",
                                                           "lineas",
                                                           "descripcion",
                                                           "cantidad",
                                                           "precio",
                                                           "descuento",
                                                           "estado",
                                                           "mensaje",
                                                           "a\\u00f1o",
                                                           "a\xC3\xB1o",
                                                           "moneda",
                                                           "pagada",
                                                           "vencimiento",
                                                           "observaciones_del_cliente",
                                                           "c\\u00f3digo_postal_de_env\\u00edo",
                                                           "\\u0061",
                                                           "a",
                                                           "k",
                                                           "id",
                                                           "tipo",
                                                           "r\\/s",
                                                           "tel\\u00E9fono",
                                                           "\\u20ac",
                                                           "\\ud83d\\ude00",
                                                           "emoji\xF0\x9F\x98\x80",
                                                           "x",
                                                           "\\u006b",
                                                           "datos",
                                                           "impuestos_repercutidos_al_cliente"};

// String values as they stand between the quotation marks: accents raw and escaped, surrogate
// pairs, lone surrogates, an escaped NUL, bytes that are not UTF-8, and lengths of 15 and 16
// bytes. A literal is split after a hex escape when the next letter is itself a hex digit: \xAD
// followed by "a" would otherwise be read as the one escape \xADa.
constexpr std::array<std::string_view, 33> kTexts = {
    "Jos\xC3\xA9 Mar\xC3\xAD"
    "a N\xC3\xBA\xC3\xB1"
    "ez",
    "Cig\\u00fce\\u00f1a S.L.",
    "Camin\\u00f3 de l'Aigua, 12",
    "Se\\u00F1or \\\"Garc\\u00eda\\\"",
    "l\xC3\xADnea\\nsegunda l\\u00ednea",
    "tab\\there\\r\\n",
    "barra \\/ y \\\\ invertida",
    "\\u00e1\\u00e9\\u00ed\\u00f3\\u00fa\\u00c1\\u00c9\\u00cd\\u00d3\\u00da",
    "\\u03b1\\u03b2\\u0393\\u03c0 \\u2248 \\u221e",
    "\\u20ac 12,50 \xE2\x82\xAC",
    "\\ud83d\\ude00 emoji \xF0\x9F\x98\x80",
    "\\u0000nul y \\u001f",
    "solo \\ud83d y \\ude00 sueltos",
    "\\ud83d\\u0041 sin pareja",
    "\\udbff\\udfff al final",
    "\\b\\f",
    "",
    "OK",
    "corto",
    "exactamente15by",
    "exactamente16byt",
    "una descripci\xC3\xB3n larga de la l\xC3\xADnea de factura con acentos y m\xC3\xA1s texto",
    "\xC3\x91o\xC3\xB1o",
    "\xFF\xFE raw bytes \x80\x81",
    "'comillas' y [corchetes]",
    "\\u00A0\\u00a1\\u00BF",
    "\\u0041\\u0042\\u0043",
    "FAC-2024/000123",
    "B12345678",
    "2024-03-15",
    "\\u00fcber \\u00d6sterreich",
    "Fran\\u00e7ois",
    "\xE6\x97\xA5\xE6\x9C\xAC"};

// Numbers at the edges of 32-bit and 64-bit integers and of double, some with leading zeros, and
// forms strict JSON refuses, such as "007", "5." and "7e-". The count in the type has to match the
// list: entries in excess would be empty, and number() would then write no number at all.
constexpr std::array<std::string_view, 54> kNumbers = {"0",
                                                       "-0",
                                                       "1",
                                                       "-1",
                                                       "007",
                                                       "-007",
                                                       "12",
                                                       "123456789",
                                                       "999999999",
                                                       "1000000000",
                                                       "-999999999",
                                                       "-1000000000",
                                                       "2147483647",
                                                       "2147483648",
                                                       "-2147483648",
                                                       "-2147483649",
                                                       "9999999999",
                                                       "9223372036854775807",
                                                       "-9223372036854775808",
                                                       "9223372036854775808",
                                                       "-9223372036854775809",
                                                       "000000000009223372036854775807",
                                                       "18446744073709551616",
                                                       "123456789012345678901234567890",
                                                       "1.5",
                                                       "-0.0",
                                                       "0.10",
                                                       "1.005",
                                                       "2.675",
                                                       "5.",
                                                       "7e-",
                                                       "7e",
                                                       "1e5",
                                                       "1E-3",
                                                       "2.5e-3",
                                                       "1.25E2",
                                                       "0.1000000000000000000000001",
                                                       "3.14159265358979323846264338327950288",
                                                       "1e400",
                                                       "-1e400",
                                                       "1e-400",
                                                       "4.9e-324",
                                                       "2.2250738585072014e-308",
                                                       "1e-310",
                                                       "1.7976931348623157e308",
                                                       "1.7976931348623159e308",
                                                       "9999999999.99",
                                                       "-999999999.5",
                                                       "1e-999999999999",
                                                       "0e99999999999",
                                                       "12.50",
                                                       "21.00",
                                                       "0.000",
                                                       "100.0e-2"};

// Good for one reply, since make() moves the text out. aPool must hold at least one key list
// before value() or object lists draw from it, so the families that use them call fillPool()
// first.
class Builder {
 public:
  explicit Builder(std::uint64_t nSeed) : rng(nSeed) {}

  // Of ten equal draws, invoices, records and wide take two each, many-shapes, nested and numbers
  // one each, and deep and scalar share the last. cKind can be a view because it is only ever set
  // to string literals.
  GeneratedReply make() {
    GeneratedReply reply;
    switch (between(0, 9)) {
      case 0:
      case 1:
        reply.cKind = "invoices";
        invoices();
        break;
      case 2:
      case 3:
        reply.cKind = "records";
        records();
        break;
      case 4:
        reply.cKind = "many-shapes";
        manyShapes();
        break;
      case 5:
      case 6:
        reply.cKind = "wide";
        wide();
        break;
      case 7:
        reply.cKind = "nested";
        nested();
        break;
      case 8:
        reply.cKind = "numbers";
        numbers();
        break;
      default:
        reply.cKind = between(0, 1) ? "deep" : "scalar";
        if (reply.cKind == "deep")
          deep();
        else
          scalarDocument();
    }
    // The flag says that damage was drawn, not that the text can no longer be read: a byte may be
    // replaced by the same byte, or text inserted in the middle of a string.
    if (chance(0.3)) {
      damage();
      reply.lDamaged = true;
    }
    reply.cText = std::move(out);
    return reply;
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
  int between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  // The list must not be empty: the range would be 0 to -1, which uniform_int_distribution does
  // not allow. The result refers into the list, so it has to be copied before the list changes.
  template <class T>
  const T& pick(const std::vector<T>& a) {
    return a[static_cast<std::size_t>(between(0, static_cast<int>(a.size()) - 1))];
  }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& a) {
    return a[static_cast<std::size_t>(between(0, static_cast<int>(N) - 1))];
  }

  void blanks() {
    if (chance(0.15)) out += pick(std::array<std::string_view, 5>{" ", "\n  ", "\t", "\r\n", "  "});
  }
  void key(std::string_view cKey) {
    blanks();
    out += '"';
    out += cKey;
    out += '"';
    blanks();
    out += ':';
    blanks();
  }
  void comma() {
    blanks();
    out += ',';
    blanks();
  }

  void number() {
    switch (between(0, 4)) {
      case 0:
        out += std::to_string(between(-1000, 100000));
        break;
      case 1:
        // The fraction is not padded: a draw of 5 gives .5 and not .05.
        out += std::to_string(between(0, 99999)) + '.' + std::to_string(between(0, 99));
        break;
      case 2: {
        // Up to 40 digits, leading zeros included, which runs well past the 19 digits of the
        // largest 64-bit integer. An exponent of up to 400 can also take the value beyond the
        // range of a double, in both directions.
        std::string cDigits(static_cast<std::size_t>(between(1, 40)), '0');
        for (char& c : cDigits)
          c = static_cast<char>('0' + between(0, 9));
        out += (chance(0.3) ? "-" : "") + cDigits;
        if (chance(0.5)) out += '.' + std::to_string(between(0, 999999));
        if (chance(0.4))
          out += (chance(0.5) ? "e" : "E") + std::string(chance(0.5) ? "-" : "") +
                 std::to_string(between(0, 400));
        break;
      }
      default:
        out += pick(kNumbers);
    }
  }
  void text() {
    out += '"';
    out += pick(kTexts);
    out += '"';
  }
  void scalar() {
    switch (between(0, 9)) {
      case 0:
        out += pick(std::array<std::string_view, 3>{"true", "false", "null"});
        break;
      case 1:
      case 2:
      case 3:
      case 4:
        number();
        break;
      default:
        text();
    }
  }

  // A key set: some invoice keys in some order, distinct as decoded keys
  // only by chance, which is the point (repeats happen).
  std::vector<std::string> shape(int nMin, int nMax) {
    std::vector<std::string> aKeys;
    const int nCount = between(nMin, nMax);
    for (int n = 0; n < nCount; ++n)
      aKeys.emplace_back(chance(0.85) ? std::string(pick(kInvoiceKeys))
                                      : "f" + std::to_string(between(0, 99)));
    return aKeys;
  }

  // An object of a key set; now and then a key is repeated (its value may
  // be a container), a key changed or the set cut short, so neighbouring
  // records share their first keys but not all of them.
  void object(const std::vector<std::string>& aKeys, int nDepth) {
    out += '{';
    blanks();
    std::size_t nCount = aKeys.size();
    if (chance(0.1)) nCount = static_cast<std::size_t>(between(0, static_cast<int>(nCount)));
    for (std::size_t n = 0; n < nCount; ++n) {
      if (n) comma();
      key(chance(0.05) ? std::string(pick(kInvoiceKeys)) : aKeys[n]);
      value(nDepth + 1);
      // The repeated key comes from positions 0 to n, the current one included, so a repeat can
      // follow its first use directly or after other keys. The first entry has no repeat right
      // behind it.
      if (n && chance(0.06)) {
        comma();
        key(aKeys[static_cast<std::size_t>(between(0, static_cast<int>(n)))]);
        value(nDepth + 1);
      }
    }
    blanks();
    out += '}';
  }

  void records(int nDepth, int nCount) {
    out += '[';
    for (int n = 0; n < nCount; ++n) {
      if (n) comma();
      object(pick(aPool), nDepth + 1);
    }
    out += ']';
  }

  // Over 64 keys: such lists are not kept by the shape cache.
  void wideObject(int nDepth, std::string_view cFirst) {
    // With cFirst this makes 61 to 141 entries, so draws fall on both sides of 64. The keys after
    // cFirst run "0", "1", "2" and so on, and wide() writes the same run in its smaller objects.
    const int nCount = between(60, 140);
    out += '{';
    key(cFirst);
    value(nDepth + 1);
    for (int n = 0; n < nCount; ++n) {
      comma();
      key(std::to_string(n));
      if (chance(0.9))
        out += std::to_string(n);
      else
        value(nDepth + 1);
    }
    out += '}';
  }

  // About three draws in ten open a container. Both limits are looked at only when a value starts,
  // so containers already open are still finished, with scalars, and the text can end up longer
  // than nBudget. The depth limit is what makes the recursion end.
  void value(int nDepth) {
    if (nDepth > 6 || out.size() > nBudget) {
      scalar();
      return;
    }
    switch (between(0, 19)) {
      case 0:
      case 1:
      case 2:
        object(pick(aPool), nDepth);
        break;
      case 3:
        records(nDepth, between(0, 8));
        break;
      case 4:
        out += pick(std::array<std::string_view, 4>{"{}", "[]", "{ }", "[\n]"});
        break;
      case 5: {
        out += '[';
        const int nCount = between(1, 6);
        for (int n = 0; n < nCount; ++n) {
          if (n) comma();
          chance(0.7) ? number() : scalar();
        }
        out += ']';
        break;
      }
      case 6:
        // Only a fifth of these draws, one value in a hundred, becomes a wide object; each adds at
        // least 61 entries whatever the budget says.
        if (chance(0.2)) {
          wideObject(nDepth, pick(kInvoiceKeys));
          break;
        }
        [[fallthrough]];
      default:
        scalar();
    }
  }

  // Each list in the pool has at least one key: new ones come from shape(1, 12) and variants keep
  // one or more. The cut below and the picks in nested() rely on that, as an empty list cannot be
  // drawn from.
  void fillPool(int nShapes) {
    aPool.clear();
    for (int n = 0; n < nShapes; ++n) {
      if (!aPool.empty() && chance(0.4)) {
        // A variant of an earlier set: same first keys, then others.
        std::vector<std::string> aKeys = pick(aPool);
        // From a, b, c, d with nKeep 2 and the extra key x comes a, b, x. This works on a copy, so
        // the earlier list stays in the pool as it was.
        const auto nKeep = static_cast<std::size_t>(between(1, static_cast<int>(aKeys.size())));
        aKeys.resize(std::max<std::size_t>(nKeep, 1));
        for (auto& extra : shape(0, 4))
          aKeys.push_back(std::move(extra));
        aPool.push_back(std::move(aKeys));
      } else {
        aPool.push_back(shape(1, 12));
      }
    }
  }

  void invoices() {
    fillPool(between(1, 6));
    nBudget = static_cast<std::size_t>(between(500, 30000));
    out += "{";
    key("estado");
    text();
    comma();
    key("mensaje");
    text();
    comma();
    key("facturas");
    out += '[';
    const int nCount = between(0, 40);
    // The budget can end the list early, but only between invoices, so an invoice once begun is
    // written to its end.
    for (int n = 0; n < nCount && out.size() < nBudget; ++n) {
      if (n) comma();
      out += '{';
      key("numero");
      out += '"' + std::to_string(between(1, 99999)) + '"';
      comma();
      key("fecha");
      // Days 10 to 19 of months 1 to 9, such as 2024-03-15, so each date exists in the calendar.
      out +=
          "\"2024-0" + std::to_string(between(1, 9)) + "-1" + std::to_string(between(0, 9)) + '"';
      comma();
      key("cliente");
      object(pick(aPool), 2);
      comma();
      key("lineas");
      records(3, between(0, 5));
      comma();
      key("total");
      number();
      // A second cliente, lineas or numero in the same invoice: a reader that lets the last one
      // win has to drop a whole customer object or list of lines.
      if (chance(0.1)) {
        comma();
        key(pick(std::array<std::string_view, 3>{"cliente", "lineas", "numero"}));
        value(2);
      }
      out += '}';
    }
    out += ']';
    // The same at the top level, where one more facturas can put a scalar in place of the whole
    // list.
    if (chance(0.2)) {
      comma();
      key("facturas");
      value(1);
    }
    out += '}';
  }

  // Sections under a few top keys, so that whole sections replace others.
  void records() {
    fillPool(between(1, 300));
    nBudget = static_cast<std::size_t>(between(200, 40000));
    out += '{';
    const int nSections = between(1, 12);
    for (int n = 0; n < nSections; ++n) {
      if (n) comma();
      key(pick(std::array<std::string_view, 6>{"a", "b", "r", "datos", "facturas", "\\u0061"}));
      switch (between(0, 3)) {
        case 0:
          records(1, between(1, 200));
          break;
        case 1:
          wideObject(1, pick(std::array<std::string_view, 3>{"k", "a", "numero"}));
          break;
        default:
          value(1);
      }
    }
    out += '}';
  }

  // More than 2048 distinct key lists in one reply, then repeats and
  // siblings sharing first keys with those lists.
  void manyShapes() {
    nBudget = 20000;
    out += "{";
    key("r");
    out += '[';
    // The lowest draw already passes 2048, and the key xN is different in each object, so no two
    // key lists are equal.
    const int nCount = between(2049, 2400);
    // Either the objects share the first key k and differ in the second, or they differ from the
    // first key on: {"k":7,"x7":0} against {"x7":0}.
    const bool lTwoKeys = chance(0.5);
    for (int n = 0; n < nCount; ++n) {
      if (n) out += ',';
      out += '{';
      if (lTwoKeys) out += "\"k\":" + std::to_string(n) + ',';
      out += "\"x" + std::to_string(n) + "\":0}";
    }
    out += ']';
    fillPool(between(1, 20));
    const int nMore = between(1, 6);
    for (int n = 0; n < nMore; ++n) {
      comma();
      key(pick(std::array<std::string_view, 3>{"r", "b", "c"}));
      if (chance(0.5)) {
        out += "{\"k\":";
        value(2);
        // The list above used x0 to x(nCount - 1), so a draw of nCount gives a key not seen there.
        // With lTwoKeys the other draws repeat a whole key list; without it, k is a first key that
        // list did not have.
        out += ",\"x" + std::to_string(between(0, nCount)) + "\":";
        value(2);
        out += '}';
      } else {
        value(1);
      }
    }
    out += '}';
  }

  // Objects over 64 keys under keys that repeat, followed by objects that
  // begin with the same first key and hold objects of many first keys.
  void wide() {
    fillPool(between(1, 10));
    nBudget = 8000;
    out += '{';
    const int nRounds = between(1, 8);
    for (int n = 0; n < nRounds; ++n) {
      if (n) comma();
      // One first key serves both the wide object and the smaller one after it; drawing it twice
      // would lose the shared beginning.
      const std::string cFirst = chance(0.7) ? "k" : std::string(pick(kInvoiceKeys));
      key("a");
      wideObject(2, cFirst);
      if (chance(0.7)) {
        comma();
        key("a");
        value(1);
      }
      comma();
      key(chance(0.5) ? "b" : "a");
      out += '{';
      key(cFirst);
      const int nInner = between(1, 40);
      out += '{';
      key("q" + std::to_string(between(0, 999)));
      value(3);
      out += '}';
      // The keys 0, 1, 2 follow the order of wideObject(), so this object shares a run of keys
      // with it and not just the first. Most values are small objects whose first key is one of a
      // thousand, q0 to q999.
      for (int m = 0; m < nInner; ++m) {
        comma();
        key(std::to_string(m));
        if (chance(0.6)) {
          out += '{';
          key("q" + std::to_string(between(0, 999)));
          value(3);
          out += '}';
        } else {
          value(2);
        }
      }
      out += '}';
    }
    out += '}';
  }

  // Objects inside objects with the same first keys at every depth.
  void nested() {
    fillPool(between(1, 20));
    nBudget = 10000;
    const int nTop = between(1, 20);
    out += '[';
    for (int n = 0; n < nTop; ++n) {
      if (n) comma();
      const int nDepth = between(1, 12);
      for (int d = 0; d < nDepth; ++d) {
        out += '{';
        key(pick(std::array<std::string_view, 4>{"k", "a", "\\u006b", "numero"}));
      }
      scalar();
      // Closes from the inside out, d being the level closed. From level 6 inwards value(d + 1) is
      // past its depth limit and writes a scalar, so only levels 1 to 5 can gain another
      // container.
      for (int d = nDepth; d > 0; --d) {
        if (chance(0.5)) {
          comma();
          key(pick(pick(aPool)));
          value(d + 1);
        }
        out += '}';
      }
    }
    out += ']';
  }

  // A long list of whole numbers, as the reader keeps packed, now and then
  // broken by another value or a list of its own.
  void wholeNumberList(int nDepth) {
    out += '[';
    const int nCount = between(60, 2500);
    for (int n = 0; n < nCount; ++n) {
      if (n) comma();
      // Of a thousand draws, 0 opens a list inside this one, 1 and 2 take number(), and 3 and 4
      // give a value at or just past the 32-bit limits. At nDepth 2 a draw of 0 goes to number()
      // as well, so lists nest three deep at most.
      const int nDraw = between(0, 999);
      if (nDraw == 0 && nDepth < 2)
        wholeNumberList(nDepth + 1);
      else if (nDraw <= 2)
        number();
      else if (nDraw <= 4)
        out += pick(std::array<std::string_view, 4>{"2147483647", "-2147483648", "2147483648",
                                                    "-2147483649"});
      else
        out += std::to_string(between(-100000, 100000));
    }
    out += ']';
  }

  void numbers() {
    nBudget = 4000;
    if (chance(0.3)) {
      wholeNumberList(0);
    } else if (chance(0.5)) {
      out += '[';
      const int nCount = between(1, 60);
      for (int n = 0; n < nCount; ++n) {
        if (n) comma();
        number();
      }
      out += ']';
    } else {
      out += '{';
      // Up to 30 entries share the 21 names n0 to n20, so with more than 21 entries some key must
      // repeat.
      const int nCount = between(1, 30);
      for (int n = 0; n < nCount; ++n) {
        if (n) comma();
        key("n" + std::to_string(between(0, 20)));
        number();
      }
      out += '}';
    }
  }

  // Nesting near the bound of 1000 levels, inside an object that has
  // completed entries before it.
  void deep() {
    // The object opened here is level 1, so the innermost container stands at level 991 to 1011.
    // Against a bound of 1000, 999 inner levels still fit and 1000 do not.
    out += "{\"a\":1,\"b\":";
    const int nLevels = between(990, 1010);
    std::string cClosers;
    for (int n = 0; n < nLevels; ++n) {
      const bool lMap = chance(0.2);
      out += lMap ? "{\"k\":" : "[";
      // Closers are collected in opening order and turned round afterwards: [ and then {"k":
      // collect ]} and are closed by }].
      cClosers += lMap ? '}' : ']';
    }
    scalar();
    std::reverse(cClosers.begin(), cClosers.end());
    out += cClosers;
    out += '}';
  }

  void scalarDocument() {
    if (chance(0.3)) out += pick(std::array<std::string_view, 4>{" ", "\n\t", "\xEF\xBB\xBF", ""});
    scalar();
    if (chance(0.3)) out += pick(std::array<std::string_view, 3>{"xyz", " {}", ",1"});
  }

  // A copy cut short, with a byte replaced, or with text inserted.
  void damage() {
    if (out.empty()) return;
    // nAt counts bytes, not characters, so damage can split a UTF-8 sequence, an escape or a
    // number. It is below the size, so a cut takes at least one byte, and at 0 it leaves nothing.
    const auto nAt = static_cast<std::size_t>(between(0, static_cast<int>(out.size()) - 1));
    switch (between(0, 3)) {
      case 0:
      case 1:
        out.resize(nAt);
        break;
      case 2:
        out[nAt] = pick(std::array<char, 14>{'"', ',', ':', '}', ']', '{', '[', '\\', 'x', '\x01',
                                             ' ', '-', '.', 'e'});
        break;
      default:
        out.insert(nAt, pick(std::array<std::string_view, 6>{"\"", "{\"k\":", "[", "\\u00", "1e+5",
                                                             ",,"}));
    }
  }

  std::mt19937_64 rng;
  std::string out;
  // Must not change while values are being written: object() holds a reference to one of these
  // lists all through its recursion.
  std::vector<std::vector<std::string>> aPool;
  // Length of out, in bytes, beyond which value() writes scalars only.
  std::size_t nBudget = 10000;
};

}  // namespace

GeneratedReply generateReply(std::uint64_t nSeed, std::uint64_t nIndex) {
  // seed_seq uses 32 bits of each number it is given, so the halves go in separately; otherwise
  // the indexes 0 and 2^32 would give the same reply.
  std::seed_seq seq{static_cast<std::uint32_t>(nSeed), static_cast<std::uint32_t>(nSeed >> 32),
                    static_cast<std::uint32_t>(nIndex), static_cast<std::uint32_t>(nIndex >> 32)};
  // A fresh engine for each case, so that case 500 can be made without the cases before it.
  std::mt19937_64 seeded(seq);
  return Builder(seeded()).make();
}

}  // namespace ws::test
