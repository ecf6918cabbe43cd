/*
 * Writes CSV fields, puts on and takes off the apostrophe guard, and reads records through a
 * refillable buffer. Only ensure() reads the file, and it may move the buffered bytes, so no
 * pointer into the buffer is used after a call to it. next() settles the separator on its first
 * call, skips empty lines, then calls readField() for as long as a separator follows. Both bounds
 * are checked while a record is being read, so an overlong one is refused before it is held whole.
 */
#include "csv.h"

#include <cerrno>
#include <cstring>

namespace tool {
namespace {

// Bytes read from the file at a time.
constexpr std::size_t kChunk = std::size_t{1} << 16;

bool isFormulaStart(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// The value begins with apostrophes (at least `least` of them), then a
// character a spreadsheet takes for the start of a formula.
bool guardedShape(const std::string& value, std::size_t least) {
  // For "''=1" this is 2, the place of the "=". An empty value, or one of apostrophes alone, gives
  // npos and has no guarded shape.
  std::size_t quotes = value.find_first_not_of('\'');
  if (quotes == std::string::npos || quotes < least) return false;
  return isFormulaStart(value[quotes]);
}

}  // namespace

std::string csvField(const std::string& value, char separator) {
  if (value.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string guardFormula(const std::string& value) {
  return guardedShape(value, 0) ? "'" + value : value;
}

std::string unguardFormula(const std::string& value) {
  // At least one apostrophe is required here, so "'=1" becomes "=1", while a bare "=1" and "'abc"
  // stay as they are.
  return guardedShape(value, 1) ? value.substr(1) : value;
}

CsvReader::CsvReader(std::FILE* file, std::size_t maxField, std::size_t maxRecord)
    : file_(file), maxField_(maxField), maxRecord_(maxRecord) {}

bool CsvReader::ensure(std::size_t n) {
  if (have_ - at_ >= n) return true;
  if (at_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + at_, have_ - at_);
    have_ -= at_;
    at_ = 0;
  }
  // Leaves at least kChunk bytes free whenever the loop below reads, so a read of 0 bytes means
  // the end or an error, not a full buffer.
  if (buffer_.size() < n + kChunk) buffer_.resize(n + kChunk);
  while (have_ < n && !eof_) {
    const std::size_t got = std::fread(buffer_.data() + have_, 1, buffer_.size() - have_, file_);
    have_ += got;
    if (got == 0) {
      eof_ = true;
      // Zero in readError_ means no error, so EIO stands in when errno is not set.
      if (std::ferror(file_)) readError_ = errno ? errno : EIO;
    }
  }
  return have_ - at_ >= n;
}

int CsvReader::peek() {
  // The cast keeps a byte 0xFF at 255, distinct from the -1 of the end.
  return ensure(1) ? static_cast<unsigned char>(buffer_[at_]) : -1;
}

bool CsvReader::atLineEnd() {
  const int c = peek();
  return c == '\n' || (c == '\r' && ensure(2) && buffer_[at_ + 1] == '\n');
}

void CsvReader::skipLineEnd() {
  // Call only when atLineEnd() holds: a CR here is taken to have its LF. taken_ is left alone, as
  // only differences within one record are used.
  at_ += buffer_[at_] == '\r' ? 2 : 1;
  ++line_;
}

void CsvReader::pickSeparator() {
  if (ensure(3) && std::memcmp(buffer_.data() + at_, "\xEF\xBB\xBF", 3) == 0) at_ += 3;
  // The result is ignored because a file shorter than the bound is simply counted to its end.
  ensure(maxRecord_ + 1);
  std::size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (std::size_t i = at_; i < have_; ++i) {
    const char c = buffer_[i];
    // A doubled quote flips this twice and so changes nothing. Outside quotes, "a;b,c;d" counts
    // two semicolons to one comma and picks the semicolon; a tie goes to the comma.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
  }
  separator_ = semicolons > commas ? ';' : ',';
}

CsvReader::Next CsvReader::fail(std::size_t line, std::string what) {
  problemLine_ = line;
  problem_ = std::move(what);
  return Next::kFailed;
}

CsvReader::Next CsvReader::readError() {
  return fail(line_, std::string("cannot be read: ") + std::strerror(readError_));
}

// One field, from the reader's place to the separator or line end after it.
CsvReader::Next CsvReader::readField(std::size_t recordStart, std::size_t recordLine, std::string& field) {
  const char* const kQuote = "a quoted field is not closed, or text follows its closing quote";
  // The caller advances taken_ first, so the record's bound also counts quotes that never reach
  // the field.
  auto add = [&](char c) {
    field += c;
    return field.size() <= maxField_ && taken_ - recordStart <= maxRecord_;
  };
  auto tooLong = [&] {
    if (field.size() > maxField_)
      return fail(line_,
                  "a field of more than " + std::to_string(maxField_) + " bytes: no column holds that much");
    return fail(recordLine,
                "a line of more than " + std::to_string(maxRecord_) + " bytes: longer than any car's line");
  };
  if (peek() != '"') {
    // Runs of plain bytes are taken from the buffer at once.
    while (ensure(1)) {
      const char* const begin = buffer_.data() + at_;
      const char* const end = buffer_.data() + have_;
      const char* p = begin;
      while (p != end && *p != separator_ && *p != '\n' && *p != '\r') ++p;
      const auto run = static_cast<std::size_t>(p - begin);
      field.append(begin, run);
      at_ += run;
      taken_ += run;
      if (field.size() > maxField_ || taken_ - recordStart > maxRecord_) return tooLong();
      if (p == end) continue;
      // atLineEnd() may refill the buffer, so at_ already stands on the CR and p is not used
      // afterwards.
      if (*p != '\r' || atLineEnd()) break;
      // A CR without its LF is a byte of the field.
      ++at_;
      ++taken_;
      if (!add('\r')) return tooLong();
    }
    return readError_ ? readError() : Next::kRecord;
  }
  ++at_;
  ++taken_;
  for (;;) {
    const int c = peek();
    // Reported at the record's first line, since line_ may have run on to the end of the file.
    if (c < 0) return readError_ ? readError() : fail(recordLine, kQuote);
    ++at_;
    ++taken_;
    if (c == '"') {
      // A second quote straight after makes the pair one quote of the field; otherwise the field
      // is closed.
      if (peek() != '"') break;
      ++at_;
      ++taken_;
    } else if (c == '\n') {
      ++line_;
    }
    if (!add(static_cast<char>(c))) return tooLong();
  }
  const int after = peek();
  if (after >= 0 && after != separator_ && !atLineEnd()) return fail(line_, kQuote);
  return readError_ ? readError() : Next::kRecord;
}

CsvReader::Next CsvReader::next(CsvRecord& out) {
  if (!started_) {
    started_ = true;
    pickSeparator();
  }
  // An empty line holds no record.
  while (peek() >= 0 && atLineEnd()) skipLineEnd();
  if (peek() < 0) return readError_ ? readError() : Next::kEnd;
  out.line = line_;
  out.fields.clear();
  const std::size_t recordStart = taken_;
  for (;;) {
    std::string field;
    const Next got = readField(recordStart, out.line, field);
    if (got != Next::kRecord) return got;
    out.fields.push_back(std::move(field));
    if (peek() != separator_) break;
    // Another field must follow a separator, so "a," gives two fields, the second empty.
    ++at_;
    if (++taken_ - recordStart > maxRecord_)
      return fail(out.line,
                  "a line of more than " + std::to_string(maxRecord_) + " bytes: longer than any car's line");
  }
  // The last record may end with the file instead of a line end.
  if (peek() >= 0) skipLineEnd();
  return Next::kRecord;
}

}  // namespace tool
