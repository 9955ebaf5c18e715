#include "formats/LWSLoader.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <type_traits>

namespace orvo {

using corvane::Behaviour;
using corvane::Envelope;
using corvane::EnvelopeKey;
using corvane::KeyShape;

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a scene file's bytes line by line, each line whole, however long.
// After a line break the blank lines and leading blanks that follow are
// skipped; a carriage return ends the line there.
class LineReader {
public:
    LineReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // False at the end of the bytes.
    bool next(std::string& line)
    {
        line.clear();
        lineNumber_ = breaks_ + 1;
        if (pos_ >= size_)
            return false;
        size_t end = pos_;
        while (end < size_ && data_[end] != '\n')
            ++end;
        line.assign(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
        pos_ = end;
        while (pos_ < size_ && isSpace(static_cast<char>(data_[pos_]))) {
            if (data_[pos_] == '\n')
                ++breaks_;
            ++pos_;
        }
        size_t cr = line.find('\r');
        if (cr != std::string::npos)
            line.resize(cr);
        return true;
    }

    // The number (from 1) of the line that next() returned last.
    int32_t lineNumber() const { return lineNumber_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int32_t breaks_ = 0;
    int32_t lineNumber_ = 0;
};

// Reads numbers from a line the way scanf patterns such as "%*s %d" and
// "%*s %f %f %hd" do, but independent of the C locale: one number after
// another, each after optional blanks; once one does not parse, the rest
// are not read either.
class Fields {
public:
    // From the start of the line.
    explicit Fields(const std::string& line) : Fields(line, 0) {}
    // From pos on, the keyword token there skipped first ("%*s").
    static Fields afterKeyword(const std::string& line, size_t pos)
    {
        Fields f(line, pos);
        f.skipSpace();
        while (f.p_ < f.end_ && !isSpace(*f.p_))
            ++f.p_;
        return f;
    }

    bool readInt(int64_t& out) { return read(out); }

    bool readInt32(int32_t& out)
    {
        int64_t v = 0;
        if (!read(v))
            return false;
        if (v < INT32_MIN || v > INT32_MAX)
            return fail();
        out = static_cast<int32_t>(v);
        return true;
    }

    // A 16-bit integer, sign-extended; wider numbers wrap as a short does.
    bool readInt16(int32_t& out)
    {
        int64_t v = 0;
        if (!read(v))
            return false;
        out = static_cast<int16_t>(static_cast<uint16_t>(v));
        return true;
    }

    bool readFloat(float& out) { return read(out); }

private:
    Fields(const std::string& line, size_t pos) : p_(line.data() + pos), end_(line.data() + line.size()) {}

    template <class T>
    bool read(T& out)
    {
        if (failed_)
            return false;
        skipSpace();
        const char* p = p_;
        // from_chars takes a minus sign but no plus sign; scanf takes either
        // (not both).
        if (p < end_ && *p == '+') {
            ++p;
            if (p < end_ && *p == '-')
                return fail();
        }
        T v{};
        auto [next, ec] = std::from_chars(p, end_, v);
        if constexpr (std::is_integral_v<T>) {
            // Too many digits: the number is there, just beyond any range
            // the format uses; saturate so that range checks reject it.
            if (ec == std::errc::result_out_of_range) {
                v = *p == '-' ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
                ec = std::errc();
            }
        }
        if (ec != std::errc())
            return fail();
        p_ = next;
        out = v;
        return true;
    }
    void skipSpace()
    {
        while (p_ < end_ && isSpace(*p_))
            ++p_;
    }
    bool fail()
    {
        failed_ = true;
        return false;
    }

    const char* p_;
    const char* end_;
    bool failed_ = false;
};

bool contains(const std::string& line, const char* keyword, size_t& pos)
{
    pos = line.find(keyword);
    return pos != std::string::npos;
}

} // namespace

bool LWSLoader::load(const std::string& path)
{
    error_.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error_ = path + ": cannot open the scene file";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    bool readError = std::ferror(file.get()) != 0;
    file.reset();
    bool loaded = loadFromMemory(bytes.data(), bytes.size(), path);
    if (loaded && readError)
        warnings_.push_back(path + ": read error; the items before it are kept");
    return loaded;
}

bool LWSLoader::loadFromMemory(const uint8_t* data, size_t size, const std::string& path)
{
    error_.clear();
    LineReader reader(data, size);
    std::string line;
    reader.next(line);
    if (line.compare(0, 4, "LWSC") != 0) {
        items_.clear();
        error_ = path + ": not a LightWave scene (no LWSC signature)";
        return false;
    }

    auto warn = [&](const std::string& what) {
        warnings_.push_back(path + ":" + std::to_string(reader.lineNumber()) + ": " + what);
    };

    // The block after a "Channel" line: "{ Envelope", the key count, then
    // Key and Behaviors lines up to "}". A first line without "{ Envelope"
    // leaves the envelope empty (and is not looked at again).
    auto readEnvelope = [&](Envelope& envelope) {
        if (!reader.next(line)) {
            warn("the file ends after a Channel line");
            return;
        }
        if (line.find("{ Envelope") == std::string::npos)
            return;
        if (!reader.next(line)) {
            warn("the file ends inside an envelope block");
            return;
        }
        // The count is only checked against the keys that follow.
        int32_t declared = -1;
        Fields(line).readInt32(declared);

        int32_t found = 0;
        bool closed = false;
        while (reader.next(line)) {
            size_t pos = 0;
            if (contains(line, "Key ", pos)) {
                auto key = std::make_unique<EnvelopeKey>(0.0f, 0.0f, KeyShape::Stepped);
                Fields f = Fields::afterKeyword(line, pos);
                int32_t shape = 0;
                f.readFloat(key->value);
                f.readFloat(key->time);
                if (f.readInt16(shape))
                    key->shape = static_cast<KeyShape>(shape);
                f.readFloat(key->tension);
                f.readFloat(key->continuity);
                f.readFloat(key->bias);
                for (float& param : key->params)
                    f.readFloat(param);
                envelope.addKey(std::move(key));
                ++found;
            } else if (contains(line, "Behaviors ", pos)) {
                Fields f = Fields::afterKeyword(line, pos);
                int32_t pre = static_cast<int32_t>(envelope.preBehaviour());
                int32_t post = static_cast<int32_t>(envelope.postBehaviour());
                f.readInt16(pre);
                f.readInt16(post);
                envelope.setBehaviours(static_cast<Behaviour>(pre), static_cast<Behaviour>(post));
            } else if (line.find('}') != std::string::npos) {
                closed = true;
                break;
            }
        }
        if (!closed)
            warn("the file ends inside an envelope block");
        if (declared != found)
            warn("an envelope block declares " +
                 (declared < 0 ? std::string("no valid number of") : std::to_string(declared)) +
                 " keys and holds " + std::to_string(found));
    };

    LwsItem* current = nullptr;
    bool recording = false;
    auto append = [&](std::string name, int32_t layer) {
        items_.emplace_back();
        current = &items_.back();
        current->name = std::move(name);
        current->layer = layer;
        recording = true;
    };

    while (reader.next(line)) {
        size_t pos = 0;
        if (contains(line, "AddNullObject ", pos)) {
            recording = false;
        } else if (contains(line, "AddLight", pos)) {
            append("Light", -1);
        } else if (contains(line, "AddBone ", pos)) {
            recording = false;
        } else if (contains(line, "AddCamera", pos)) {
            append("Camera", -1);
        } else if (contains(line, "LoadObjectLayer ", pos)) {
            int32_t layer = 0;
            Fields::afterKeyword(line, pos).readInt32(layer);
            // The file name without its directory, or the last word of the
            // line when it names no directory.
            size_t slash = line.rfind('/');
            size_t cut = slash != std::string::npos ? slash : line.rfind(' ');
            append(line.substr(cut + 1) + ":" + std::to_string(layer), layer);
        } else if (contains(line, "NumChannels ", pos)) {
            if (recording)
                Fields::afterKeyword(line, pos).readInt32(current->channelCount);
        } else if (contains(line, "Channel ", pos)) {
            if (recording) {
                int64_t n = 0;
                Fields::afterKeyword(line, pos).readInt(n);
                auto envelope = corvane::makeRef<Envelope>();
                if (n >= 0 && n < LwsItem::kChannelCount)
                    current->channels[n] = envelope;
                else
                    warn("channel " + std::to_string(n) + " is outside 0-8; its envelope is dropped");
                readEnvelope(*envelope);
            }
        } else if (contains(line, "PivotPosition ", pos)) {
            if (recording) {
                Fields f = Fields::afterKeyword(line, pos);
                f.readFloat(current->pivot.x);
                f.readFloat(current->pivot.y);
                f.readFloat(current->pivot.z);
            }
        }
    }
    return true;
}

} // namespace orvo
