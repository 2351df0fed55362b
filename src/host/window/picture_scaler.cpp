#include "host/window/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace host {

namespace {

// a and b (0x00RRGGBB) mixed, b weighing w / 256, rounded; red and blue
// are mixed together in one word, green beside them.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
  const uint32_t g = ((a & 0xFF00) * v + (b & 0xFF00) * w + 0x8000) >> 8 & 0xFF00;
  return rb | g;
}

// Two rows mixed byte by byte, b weighing w / 256: the same sums as
// blend(), in 16 bits, so that they run as vector code.
void blendRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int count) {
  // The rows never overlap; saying so lets the loop run as vector code.
  const auto* __restrict pa = reinterpret_cast<const uint8_t*>(a);
  const auto* __restrict pb = reinterpret_cast<const uint8_t*>(b);
  auto* __restrict po = reinterpret_cast<uint8_t*>(out);
  const uint16_t wb = static_cast<uint16_t>(w), wa = static_cast<uint16_t>(256 - w);
  const int bytes = count * 4;
  for (int i = 0; i < bytes; ++i)
    po[i] = static_cast<uint8_t>(static_cast<uint16_t>(pa[i] * wa + pb[i] * wb + 128) >> 8);
}

// Copies count pixels out to the window's framebuffer with stores that
// stream to memory rather than first reading each line they fill into the
// cache: the framebuffer is read next by the X server, never by us, and
// reading it in cost a fair part of a picture's drawing. draw() fences
// them before the picture goes on.
void copyOut(uint32_t* out, const uint32_t* in, int count) {
#ifdef __SSE2__
  int i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(out + i) & 15); ++i) out[i] = in[i];
  for (; i + 4 <= count; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
  for (; i < count; ++i) out[i] = in[i];
#else
  std::memcpy(out, in, static_cast<size_t>(count) * sizeof(uint32_t));
#endif
}

// Whether n bytes differ; a part of eight is two words compared, not a call.
bool differ(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n != 8) return std::memcmp(a, b, n) != 0;
  uint64_t p, q;
  std::memcpy(&p, a, 8);
  std::memcpy(&q, b, 8);
  return p != q;
}

// Each source pixel fills `width` columns from where the run before it
// ended, and the next one's run starts at the end of its own, overwriting
// the rest: a fill of a fixed width runs as vector code, with no branch on
// the runs' lengths (each at most width).
template <int WIDTH>
void fillRuns(const uint32_t* source, const uint16_t* runs, int count, uint32_t* out) {
  for (int s = 0; s < count; ++s) {
    const uint32_t v = source[s];
    for (int k = 0; k < WIDTH; ++k) out[k] = v;
    out += runs[s];
  }
}

}  // namespace

PictureRect letterBox(int windowW, int windowH, int pictureW, int pictureH, Aspect aspect) {
  windowW = std::max(windowW, 1);
  windowH = std::max(windowH, 1);
  // The shape's width and height, as a ratio.
  int64_t across = 4, down = 3;
  if (aspect == Aspect::SQUARE && pictureW > 0 && pictureH > 0) {
    across = pictureW;
    down = pictureH;
  }
  PictureRect r{0, 0, windowW, windowH};
  if (r.w * down > r.h * across)
    r.w = static_cast<int>(r.h * across / down);
  else
    r.h = static_cast<int>(r.w * down / across);
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

int sharpFactor(int picture, int area) {
  if (picture <= 0) return 1;
  return std::clamp((area + picture - 1) / picture, 1, 8);
}

void integerFactors(int windowW, int windowH, int pictureW, int pictureH, int& kx, int& ky) {
  kx = ky = 1;
  if (pictureW <= 0 || pictureH <= 0) return;
  // How far a shape is from 4:3: the log of the ratio of the two, so that
  // too wide and too tall by the same factor weigh the same.
  auto error = [&](int x, int y) {
    return std::abs(std::log(static_cast<double>(pictureW) * x * 3 / (static_cast<double>(pictureH) * y * 4)));
  };
  // The most rows that fit, with the factor across nearest to 4:3 for them
  // (the one below or above the exact one) that fits too.
  for (int y = windowH / pictureH; y >= 1; --y) {
    const int below = static_cast<int>(static_cast<int64_t>(pictureH) * y * 4 / (static_cast<int64_t>(pictureW) * 3));
    int best = 0;
    for (int x : {below, below + 1})
      if (x >= 1 && x * pictureW <= windowW && (best == 0 || error(x, y) < error(best, y))) best = x;
    if (best > 0) {
      kx = best;
      ky = y;
      return;
    }
  }
}

PictureRect pictureArea(int windowW, int windowH, int pictureW, int pictureH, Scaling scaling, Aspect aspect) {
  PictureRect box = letterBox(windowW, windowH, pictureW, pictureH, aspect);
  // A letter-box smaller than the picture itself (the text screen in a
  // small window) takes the picture shrunk to it, nearest neighbour.
  if (scaling != Scaling::INTEGER || pictureW <= 0 || pictureH <= 0 || box.w < pictureW || box.h < pictureH) return box;
  int kx = box.w / pictureW, ky = box.h / pictureH;
  if (aspect == Aspect::SQUARE)
    kx = ky = std::min(kx, ky);
  else
    integerFactors(std::max(windowW, 1), std::max(windowH, 1), pictureW, pictureH, kx, ky);
  PictureRect r{0, 0, pictureW * kx, pictureH * ky};
  r.x = (std::max(windowW, 1) - r.w) / 2;
  r.y = (std::max(windowH, 1) - r.h) / 2;
  return r;
}

void pixelUnder(const PictureRect& area, int x, int y, int& pixelX, int& pixelY) {
  const int w = std::max(area.w, 1), h = std::max(area.h, 1);
  pixelX = std::clamp(static_cast<int>(static_cast<int64_t>(x - area.x) * 320 / w), 0, 319);
  pixelY = std::clamp(static_cast<int>(static_cast<int64_t>(y - area.y) * 200 / h), 0, 199);
}

std::vector<PictureScaler::Tap> PictureScaler::taps(int source, int target, Scaling scaling) {
  source = std::max(source, 1);
  target = std::max(target, 1);
  std::vector<Tap> out(static_cast<size_t>(target));
  if (scaling != Scaling::SHARP) {
    // Each target pixel takes the source pixel under its centre.
    for (int x = 0; x < target; ++x) {
      const int s = std::min(static_cast<int>((2 * static_cast<int64_t>(x) + 1) * source / (2 * target)), source - 1);
      out[x] = Tap{static_cast<uint16_t>(s), static_cast<uint16_t>(s), 0};
    }
    return out;
  }
  // The source enlarged by f with hard edges is `wide` pixels; each target
  // pixel's centre falls between two of them and mixes the two linearly.
  // The positions are those of SDL's linear stretch (16.16 fixed point,
  // weights in 1/128), so that the look stays the one the texture path had.
  const int f = sharpFactor(source, target);
  const int wide = source * f;
  const int64_t step = (static_cast<int64_t>(wide) << 16) / target;
  const int64_t first = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;
  for (int x = 0; x < target; ++x) {
    const int64_t at = first + x * step;
    int left = 0, weight = 0;
    if (at >= 0) {
      left = static_cast<int>(at >> 16);
      if (left > wide - 2)
        left = wide - 1;
      else
        weight = static_cast<int>((at >> 9) & 0x7F) * 2;
    }
    const int a = left / f, b = std::min(left + 1, wide - 1) / f;
    Tap& tap = out[x];
    if (a == b || weight == 0)
      tap = Tap{static_cast<uint16_t>(a), static_cast<uint16_t>(a), 0};
    else
      tap = Tap{static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(weight)};
  }
  return out;
}

int markChangedParts(const uint8_t* page, const uint8_t* shown, int width, int height, bool paletteChanged,
                     ColumnMask* changed) {
  const int chunk = changeChunk(width);
  int marked = 0;
  for (int y = 0; y < height; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
    ColumnMask mask = 0;
    if (paletteChanged) {
      mask = EVERY_COLUMN;
    } else if (std::memcmp(page + at, shown + at, static_cast<size_t>(width)) != 0) {
      for (int x = 0, bit = 0; x < width; x += chunk, ++bit) {
        const size_t n = static_cast<size_t>(std::min(chunk, width - x));
        if (differ(page + at + x, shown + at + x, n)) mask |= ColumnMask{1} << bit;
      }
    }
    changed[y] = mask;
    marked += mask != 0;
  }
  return marked;
}

bool PictureScaler::configure(int pictureW, int pictureH, int areaW, int areaH, Scaling scaling) {
  areaW = std::max(areaW, 1);
  areaH = std::max(areaH, 1);
  if (pictureW == pictureW_ && pictureH == pictureH_ && areaW == areaW_ && areaH == areaH_ && scaling == scaling_ &&
      !rows_.empty())
    return false;
  pictureW_ = pictureW;
  pictureH_ = pictureH;
  areaW_ = areaW;
  areaH_ = areaH;
  scaling_ = scaling;
  rows_ = taps(pictureH, areaH, scaling);
  // Each area column: the run of its first source pixel, its blend, and
  // the parts its first and second source pixels are in (the second only
  // when it weighs); the taps only ever move right.
  const int chunk = changeChunk(pictureW), parts = (std::max(pictureW, 1) + chunk - 1) / chunk;
  columnRun_.assign(static_cast<size_t>(std::max(pictureW, 1)), 0);
  blendColumns_.clear();
  partColumns_.assign(static_cast<size_t>(parts), Span{areaW, 0});
  const std::vector<Tap> columns = taps(pictureW, areaW, scaling);
  for (int x = 0; x < areaW; ++x) {
    const Tap c = columns[x];
    ++columnRun_[c.first];
    if (c.weight) blendColumns_.push_back(BlendColumn{x, c.second, c.weight});
    const int from = c.first / chunk, to = (c.weight ? c.second : c.first) / chunk;
    for (int part = from; part <= to && part < parts; ++part) {
      partColumns_[part].first = std::min(partColumns_[part].first, x);
      partColumns_[part].last = x + 1;
    }
  }
  widestRun_ = *std::max_element(columnRun_.begin(), columnRun_.end());
  for (int i = 0; i < 2; ++i) {
    lines_[i].assign(static_cast<size_t>(areaW) + static_cast<size_t>(std::max(widestRun_, 16)), 0);
    lineRow_[i] = -1;
  }
  mixed_.assign(static_cast<size_t>(areaW), 0);
  return true;
}

void PictureScaler::spansOf(ColumnMask mask, std::vector<Span>& spans) const {
  spans.clear();
  const int parts = static_cast<int>(partColumns_.size());
  for (int part = 0; part < parts;) {
    if (!(mask >> part & 1)) {
      ++part;
      continue;
    }
    int end = part;
    while (end + 1 < parts && (mask >> (end + 1) & 1)) ++end;
    Span span{partColumns_[part].first, partColumns_[end].last};
    if (span.first < span.last) {
      if (!spans.empty() && spans.back().last >= span.first)
        spans.back().last = std::max(spans.back().last, span.last);
      else
        spans.push_back(span);
    }
    part = end + 1;
  }
}

void PictureScaler::scaleAcross(const uint32_t* source, uint32_t* line) const {
  const uint16_t* runs = columnRun_.data();
  const int count = static_cast<int>(columnRun_.size());
  if (widestRun_ <= 4) {
    fillRuns<4>(source, runs, count, line);
  } else if (widestRun_ <= 8) {
    fillRuns<8>(source, runs, count, line);
  } else if (widestRun_ <= 16) {
    fillRuns<16>(source, runs, count, line);
  } else {
    uint32_t* out = line;
    for (int s = 0; s < count; out += runs[s], ++s) std::fill_n(out, widestRun_, source[s]);
  }
  // Every column holds its first pixel now; a blended one mixes in its second.
  for (const BlendColumn& b : blendColumns_) line[b.x] = blend(line[b.x], source[b.second], b.weight);
}

// sourceRow(row) gives a pointer to the source row in true colour.
template <typename Pixel, typename Wanted>
std::vector<PictureScaler::Rows> PictureScaler::draw(Pixel sourceRow, Wanted wanted, uint32_t* out, int pitch) {
  lineRow_[0] = lineRow_[1] = -1;  // the source changed since the last picture
  std::vector<Span> spans;
  ColumnMask spansMask = 0;
  // The source row scaled across, in a slot other than `keep`.
  auto line = [&](int row, int keep) -> const uint32_t* {
    for (int i = 0; i < 2; ++i)
      if (lineRow_[i] == row) return lines_[i].data();
    const int slot = keep == 0 ? 1 : 0;
    scaleAcross(sourceRow(row), lines_[slot].data());
    lineRow_[slot] = row;
    return lines_[slot].data();
  };
  std::vector<Rows> drawn;
  for (int y = 0; y < areaH_; ++y, out += pitch) {
    const Tap r = rows_[y];
    const ColumnMask mask = wanted(r);
    if (!mask) continue;
    if (mask != spansMask) {
      spansOf(mask, spans);
      spansMask = mask;
    }
    if (!drawn.empty() && drawn.back().last == y)
      drawn.back().last = y + 1;
    else
      drawn.push_back(Rows{y, y + 1});
    const uint32_t* a = line(r.first, -1);
    if (r.weight == 0) {
      for (const Span& span : spans) copyOut(out + span.first, a + span.first, span.last - span.first);
      continue;
    }
    const int keep = lineRow_[0] == r.first ? 0 : 1;
    const uint32_t* b = line(r.second, keep);
    uint32_t* mixed = mixed_.data();
    for (const Span& span : spans) {
      blendRows(a + span.first, b + span.first, r.weight, mixed + span.first, span.last - span.first);
      copyOut(out + span.first, mixed + span.first, span.last - span.first);
    }
  }
#ifdef __SSE2__
  _mm_sfence();
#endif
  return drawn;
}

namespace {

// The page's row y through the palette, into a row of true colour.
struct PageRow {
  const uint8_t* page;
  const uint32_t* palette;
  int width;
  uint32_t* row;
  const uint32_t* operator()(int y) const {
    const uint8_t* src = page + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = palette[src[x]];
    return row;
  }
};

}  // namespace

void PictureScaler::drawPage(const uint8_t* page, const uint32_t palette[256], uint32_t* out, int pitch) {
  uint32_t row[1024];
  draw(
      PageRow{page, palette, std::min(pictureW_, 1024), row}, [](Tap) { return EVERY_COLUMN; }, out, pitch);
}

std::vector<PictureScaler::Rows> PictureScaler::drawChangedParts(const uint8_t* page, const uint32_t palette[256],
                                                                 const ColumnMask* changed, uint32_t* out, int pitch) {
  uint32_t row[1024];
  // An area row shows its first source row, and blends in the second.
  auto shows = [&](Tap r) { return changed[r.first] | (r.weight != 0 ? changed[r.second] : 0); };
  return draw(PageRow{page, palette, std::min(pictureW_, 1024), row}, shows, out, pitch);
}

void PictureScaler::drawImage(const uint32_t* picture, uint32_t* out, int pitch) {
  draw([&](int y) { return picture + static_cast<size_t>(y) * pictureW_; }, [](Tap) { return EVERY_COLUMN; }, out,
       pitch);
}

std::vector<uint32_t> scaleImage(const std::vector<uint32_t>& picture, int pictureW, int pictureH, int width,
                                 int height, Scaling scaling) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  if (pictureW <= 0 || pictureH <= 0 || picture.size() < static_cast<size_t>(pictureW) * pictureH) return out;
  PictureScaler scaler;
  scaler.configure(pictureW, pictureH, width, height, scaling);
  scaler.drawImage(picture.data(), out.data(), width);
  return out;
}

}  // namespace host
