#include "ParallelPngWriter.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "CaptureFailure.h"

namespace {

constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate with a 32 KiB window, "fastest" level; the two bytes are a multiple of 31.
constexpr std::uint8_t zlibHeader[] = {0x78, 0x01};
// As the one-thread encoder: small IDAT chunks keep every decoder comfortable.
constexpr std::size_t idatChunkLimit = std::size_t{1} << 20;
constexpr int mostPieces = 16;
// Below this much filtered data a piece is not worth a thread's wait.
constexpr std::size_t bytesPerPiece = std::size_t{512} << 10;
// Rows are filtered this much at a time, so the batch stays in the cache
// while the compressor reads it.
constexpr std::size_t batchBytes = std::size_t{128} << 10;
// Output room below which the compressor gets a larger buffer.
constexpr std::size_t leastOutputRoom = std::size_t{64} << 10;
constexpr std::uint8_t upFilter = 2;
// Zeros after the last byte of every batch (see PieceCompressor::compress).
constexpr std::size_t batchPadding = 64;

void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

bool writeChunk(const ParallelPngWriter::Sink& sink, std::string_view type,
                const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type.data(), 4);
    // The CRC covers the type and the data, not the length.
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size > 0) {
        crc = libdeflate_crc32(crc, data, size);
    }
    std::uint8_t tail[4];
    putBigEndian(tail, crc);
    return sink(head, sizeof head) && (size == 0 || sink(data, size)) && sink(tail, sizeof tail);
}

bool writeHeader(const ParallelPngWriter::Sink& sink, const RgbImage& image) {
    std::uint8_t header[13];
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header + 4, static_cast<std::uint32_t>(image.height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // colour type: RGB
    header[10] = 0;  // compression: deflate
    header[11] = 0;  // filter method: adaptive (per-row filter byte)
    header[12] = 0;  // no interlace
    return sink(signature, sizeof signature) && writeChunk(sink, "IHDR", header, sizeof header);
}

// Sixteen bytes as one value, so the compiler subtracts them in one
// instruction wherever the target has vector registers (SSE2 on every x86-64).
using SixteenBytes = std::uint8_t __attribute__((vector_size(16)));

// Writes the Up filter's type byte and row: each byte less the one above it,
// or the row as it is at the top of the image.
void filterRowUp(const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                 std::uint8_t* out) {
    *out++ = upFilter;
    if (!above) {
        std::memcpy(out, row, length);
        return;
    }
    std::size_t i = 0;
    for (; i + sizeof(SixteenBytes) <= length; i += sizeof(SixteenBytes)) {
        SixteenBytes here;
        SixteenBytes up;
        std::memcpy(&here, row + i, sizeof here);
        std::memcpy(&up, above + i, sizeof up);
        here -= up;
        std::memcpy(out + i, &here, sizeof here);
    }
    for (; i < length; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
}

struct Piece {
    int firstRow = 0;
    int endRow = 0;
    // Raw deflate; the first piece's starts with the zlib header, and the last
    // piece's gets the stream's Adler-32 once every piece before it is out.
    ByteBuffer bytes;
    std::size_t size = 0;
    std::uint32_t adler = 1;
    std::uint64_t filteredBytes = 0;
    bool compressed = false;  // guarded by Writer::mutex_
};

// What each worker keeps for itself across the pieces it takes.
class PieceCompressor {
public:
    PieceCompressor(std::size_t filteredRowBytes, int batchRows)
        : batch_(filteredRowBytes * std::size_t(batchRows) + batchPadding),
          levelBuffer_(ISAL_DEF_LVL1_DEFAULT),
          stream_(std::make_unique<isal_zstream>()),
          batchRows_(batchRows) {}

    void compress(const RgbImage& image, Piece& piece, bool first, bool last) {
        const std::size_t rowBytes = image.rowBytes();
        const std::size_t filteredRowBytes = rowBytes + 1;
        piece.filteredBytes = filteredRowBytes * std::size_t(piece.endRow - piece.firstRow);
        // Screenshots shrink a lot; noise does not, and then the buffer grows.
        piece.bytes.resize(piece.filteredBytes / 4 + leastOutputRoom * 2);
        piece.size = 0;
        if (first) {
            std::memcpy(piece.bytes.data(), zlibHeader, sizeof zlibHeader);
            piece.size = sizeof zlibHeader;
        }

        // A stream of its own for each piece: no piece refers back into another.
        isal_zstream& stream = *stream_;
        // A new stream does not clear all of the compressor's state (its
        // window, the tables at the front of its buffer), and leftovers steer
        // its choice of matches: cleared here, the same picture gives the same
        // file whichever worker took which piece.
        std::memset(&stream, 0, sizeof stream);
        std::memset(levelBuffer_.data(), 0, ISAL_DEF_LVL1_REQ);
        isal_deflate_init(&stream);
        stream.level = 1;
        stream.level_buf = levelBuffer_.data();
        stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer_.size());
        stream.gzip_flag = IGZIP_DEFLATE;

        for (int y = piece.firstRow; y < piece.endRow; y += batchRows_) {
            const int rows = std::min(batchRows_, piece.endRow - y);
            std::uint8_t* out = batch_.data();
            for (int row = y; row < y + rows; ++row, out += filteredRowBytes) {
                filterRowUp(image.row(row), row > 0 ? image.row(row - 1) : nullptr, rowBytes, out);
            }
            const std::size_t batchSize = filteredRowBytes * std::size_t(rows);
            piece.adler = libdeflate_adler32(piece.adler, batch_.data(), batchSize);
            // The compressor looks a little past the end of its input; what it
            // finds there must not depend on which worker had this buffer
            // before, or the file would differ from run to run.
            std::memset(batch_.data() + batchSize, 0, batch_.size() - batchSize);

            const bool lastBatch = y + rows == piece.endRow;
            stream.next_in = batch_.data();
            stream.avail_in = static_cast<std::uint32_t>(batchSize);
            // Only the image's very end closes the stream; every other piece
            // ends on a byte boundary so the next one can follow it.
            stream.end_of_stream = lastBatch && last ? 1 : 0;
            stream.flush = lastBatch && !last ? SYNC_FLUSH : NO_FLUSH;
            deflate(stream, piece);
        }
        piece.bytes.resize(piece.size);
    }

private:
    // Runs the compressor until it has taken the whole batch and, where asked,
    // flushed or finished the stream: the library says so by leaving room in
    // the output buffer.
    static void deflate(isal_zstream& stream, Piece& piece) {
        do {
            if (piece.bytes.size() - piece.size < leastOutputRoom) {
                piece.bytes.resize(piece.bytes.size() + piece.bytes.size() / 2 + leastOutputRoom);
            }
            const std::size_t room = piece.bytes.size() - piece.size;
            stream.next_out = piece.bytes.data() + piece.size;
            stream.avail_out = static_cast<std::uint32_t>(
                std::min<std::size_t>(room, std::numeric_limits<std::uint32_t>::max()));
            if (isal_deflate(&stream) != COMP_OK) {
                throw CaptureFailure("PNG compression failed");
            }
            piece.size = static_cast<std::size_t>(stream.next_out - piece.bytes.data());
        } while (stream.avail_in > 0 || stream.avail_out == 0 ||
                 (stream.end_of_stream && stream.internal_state.state != ZSTATE_END));
    }

    ByteBuffer batch_;
    ByteBuffer levelBuffer_;
    // Large (it keeps the compressor's window), so not on the stack.
    std::unique_ptr<isal_zstream> stream_;
    int batchRows_;
};

class Writer {
public:
    Writer(const RgbImage& image, const ParallelPngWriter::Sink& sink, int pieceCount)
        : image_(image), sink_(sink), pieces_(std::size_t(pieceCount)) {
        for (int k = 0; k < pieceCount; ++k) {
            pieces_[k].firstRow = int(std::int64_t(image.height) * k / pieceCount);
            pieces_[k].endRow = int(std::int64_t(image.height) * (k + 1) / pieceCount);
        }
        const std::size_t filteredRowBytes = image.rowBytes() + 1;
        batchRows_ = int(std::max<std::size_t>(1, batchBytes / filteredRowBytes));
    }

    bool run(int threadCount) {
        std::vector<std::thread> helpers;
        for (int t = 1; t < threadCount; ++t) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // No more threads to be had: the ones there are take every piece.
                break;
            }
        }
        work();
        for (std::thread& helper : helpers) {
            helper.join();
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return !sinkRefused_;
    }

private:
    void work() {
        try {
            PieceCompressor compressor(image_.rowBytes() + 1, batchRows_);
            const int count = int(pieces_.size());
            while (!stopped_.load(std::memory_order_relaxed)) {
                const int k = nextPiece_.fetch_add(1, std::memory_order_relaxed);
                if (k >= count) {
                    return;
                }
                compressor.compress(image_, pieces_[k], k == 0, k == count - 1);
                finished(k);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            stopped_ = true;
        }
    }

    // Marks a piece done; the first worker to find the next piece in order
    // done writes it, and every one after it that is done too, while the
    // other worker goes on compressing.
    void finished(int k) {
        std::unique_lock<std::mutex> lock(mutex_);
        pieces_[k].compressed = true;
        if (writing_) {
            return;
        }
        writing_ = true;
        const int count = int(pieces_.size());
        while (!stopped_ && nextToWrite_ < count && pieces_[nextToWrite_].compressed) {
            Piece& piece = pieces_[nextToWrite_];
            lock.unlock();
            bool written = false;
            try {
                written = writePiece(piece, nextToWrite_ == count - 1);
            } catch (...) {
                lock.lock();
                writing_ = false;
                throw;
            }
            lock.lock();
            if (!written) {
                sinkRefused_ = true;
                stopped_ = true;
                break;
            }
            ByteBuffer().swap(piece.bytes);
            ++nextToWrite_;
        }
        writing_ = false;
    }

    // Called in piece order, by one thread at a time.
    bool writePiece(Piece& piece, bool last) {
        adler_ = nextToWrite_ == 0
                     ? piece.adler
                     : ParallelPngWriter::adler32Combine(adler_, piece.adler, piece.filteredBytes);
        if (last) {
            piece.bytes.resize(piece.size + 4);
            putBigEndian(piece.bytes.data() + piece.size, adler_);
            piece.size += 4;
        }
        for (std::size_t offset = 0; offset < piece.size; offset += idatChunkLimit) {
            const std::size_t size = std::min(idatChunkLimit, piece.size - offset);
            if (!writeChunk(sink_, "IDAT", piece.bytes.data() + offset, size)) {
                return false;
            }
        }
        return !last || writeChunk(sink_, "IEND", nullptr, 0);
    }

    const RgbImage& image_;
    const ParallelPngWriter::Sink& sink_;
    std::vector<Piece> pieces_;
    int batchRows_ = 1;
    std::atomic<int> nextPiece_{0};
    std::atomic<bool> stopped_{false};

    std::mutex mutex_;
    int nextToWrite_ = 0;
    bool writing_ = false;
    bool sinkRefused_ = false;
    std::exception_ptr failure_;
    // The Adler-32 of every piece written so far; only the writing thread uses it.
    std::uint32_t adler_ = 1;
};

}  // namespace

bool ParallelPngWriter::write(const RgbImage& image, const Sink& sink) const {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < image.rowBytes() * static_cast<std::size_t>(image.height)) {
        throw CaptureFailure("no pixels to encode");
    }
    const std::size_t filteredBytes = (image.rowBytes() + 1) * std::size_t(image.height);
    int pieces = options_.pieces;
    if (pieces <= 0) {
        pieces = int(
            std::min<std::size_t>(mostPieces, (filteredBytes + bytesPerPiece - 1) / bytesPerPiece));
    }
    pieces = std::clamp(pieces, 1, std::min(mostPieces, image.height));
    int threads = options_.threads;
    if (threads <= 0) {
        threads = std::thread::hardware_concurrency() < 2 ? 1 : 2;
    }
    threads = std::min(threads, pieces);

    if (!writeHeader(sink, image)) {
        return false;
    }
    Writer writer(image, sink, pieces);
    return writer.run(threads);
}

std::vector<std::uint8_t> ParallelPngWriter::encode(const RgbImage& image) const {
    std::vector<std::uint8_t> png;
    write(image, [&png](const std::uint8_t* data, std::size_t size) {
        png.insert(png.end(), data, data + size);
        return true;
    });
    return png;
}

std::uint32_t ParallelPngWriter::adler32Combine(std::uint32_t first, std::uint32_t second,
                                                std::uint64_t secondLength) {
    // Adler-32 is two sums modulo 65521: A (1 plus every byte) and B (the sum
    // of every A along the way). Joined, the second run's A starts higher by
    // the first's A - 1, which adds that much to each of its B's steps.
    constexpr std::uint64_t base = 65521;
    const std::uint64_t a1 = first & 0xffff;
    const std::uint64_t b1 = first >> 16;
    const std::uint64_t a2 = second & 0xffff;
    const std::uint64_t b2 = second >> 16;
    const std::uint64_t length = secondLength % base;
    const std::uint64_t a = (a1 + a2 + base - 1) % base;
    const std::uint64_t b = (b1 + b2 + length * ((a1 + base - 1) % base)) % base;
    return static_cast<std::uint32_t>(b << 16 | a);
}
