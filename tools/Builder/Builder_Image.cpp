#include "Builder/Builder_Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace vxbuilder {

Image Image::Blank(int w, int h, uint32_t rgbaColour) {
  Image im;
  im.width = w;
  im.height = h;
  im.rgba.resize(size_t(w) * h * 4);
  for (size_t i = 0; i < size_t(w) * h; i++) std::memcpy(&im.rgba[i * 4], &rgbaColour, 4);
  return im;
}

static bool FinishRead(png_image* img, Image* out, std::string* error) {
  img->format = PNG_FORMAT_RGBA;
  out->width = int(img->width);
  out->height = int(img->height);
  out->rgba.assign(PNG_IMAGE_SIZE(*img), 0);
  if (!png_image_finish_read(img, nullptr, out->rgba.data(), 0, nullptr)) {
    if (error) *error = img->message;
    png_image_free(img);
    return false;
  }
  return true;
}

bool Image_LoadPng(const std::string& path, Image* out, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    if (error) *error = path + ": " + img.message;
    return false;
  }
  if (!FinishRead(&img, out, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool Image_DecodePng(const uint8_t* data, size_t size, Image* out, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) {
    if (error) *error = img.message;
    return false;
  }
  return FinishRead(&img, out, error);
}

bool Image_EncodePng(const Image& image, std::vector<uint8_t>* out, std::string* error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(image.width);
  img.height = png_uint_32(image.height);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(img, size, 0, image.rgba.data(), 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  out->resize(size);
  if (!png_image_write_to_memory(&img, out->data(), &size, 0, image.rgba.data(), 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  out->resize(size);
  return true;
}

namespace {

bool Alone(const std::vector<bool>* ownPage, size_t i) { return ownPage && i < ownPage->size() && (*ownPage)[i]; }

// Shelf packing of the listed images, tallest first, onto pages of their
// own numbered from 0 (places[i].page); margin pixels are kept left of and
// above everything on a shared page. Returns the number of pages.
int Shelve(const std::vector<const Image*>& images, std::vector<size_t> which, int pageSize, int padding, int margin,
           const std::vector<bool>* ownPage, std::vector<PackedRect>* places) {
  std::stable_sort(which.begin(), which.end(),
                   [&](size_t a, size_t b) { return images[a]->height > images[b]->height; });
  struct Page {
    int w, h, shelfY, shelfH, cursorX;
    bool full;
  };
  std::vector<Page> pages;
  for (size_t i : which) {
    const Image& im = *images[i];
    const int w = im.width + padding, h = im.height + padding;
    const bool alone = Alone(ownPage, i);
    int chosen = -1;
    for (size_t p = 0; p < pages.size() && chosen < 0 && !alone; p++) {
      Page& pg = pages[p];
      if (pg.full) continue;
      if (pg.cursorX + w <= pg.w && h <= pg.shelfH) {
        (*places)[i] = {int(p), pg.cursorX, pg.shelfY};
        pg.cursorX += w;
        chosen = int(p);
      } else if (pg.shelfY + pg.shelfH + h <= pg.h && margin + w <= pg.w) {
        pg.shelfY += pg.shelfH;
        pg.shelfH = h;
        (*places)[i] = {int(p), margin, pg.shelfY};
        pg.cursorX = margin + w;
        chosen = int(p);
      }
    }
    if (chosen < 0) {
      const int m = alone ? 0 : margin;
      pages.push_back(Page{std::max(pageSize, m + w), std::max(pageSize, m + h), m, h, m + w, alone});
      (*places)[i] = {int(pages.size()) - 1, m, m};
    }
  }
  return int(pages.size());
}

int PowerOfTwo(int v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

}  // namespace

std::vector<Image> Image_Pack(const std::vector<const Image*>& images, int pageSize, int padding,
                              std::vector<PackedRect>* places, const std::vector<bool>* ownPage,
                              const std::vector<int>* group) {
  places->assign(images.size(), PackedRect{-1, 0, 0});
  auto groupOf = [&](size_t i) { return group && i < group->size() ? (*group)[i] : 0; };
  // The default group keeps the places every image would have on one shared
  // layout: moving an image into a group does not move the others (at exact
  // texel ties a scaled draw's sampling depends on where an image sits).
  std::vector<size_t> all(images.size());
  std::iota(all.begin(), all.end(), 0);
  std::vector<PackedRect> shared(images.size());
  const int sharedPages = Shelve(images, all, pageSize, padding, 0, ownPage, &shared);
  std::vector<int> pageOf(size_t(sharedPages), -1);
  int count = 0;
  for (size_t i = 0; i < images.size(); i++)
    if (groupOf(i) == 0) pageOf[size_t(shared[i].page)] = 0;
  for (int& p : pageOf)
    if (p == 0) p = count++;
  for (size_t i = 0; i < images.size(); i++)
    if (groupOf(i) == 0) (*places)[i] = {pageOf[size_t(shared[i].page)], shared[i].x, shared[i].y};
  // Every other group is packed on pages of its own, with padding around.
  std::vector<int> groups;
  for (size_t i = 0; i < images.size(); i++)
    if (groupOf(i) != 0 && std::find(groups.begin(), groups.end(), groupOf(i)) == groups.end())
      groups.push_back(groupOf(i));
  std::sort(groups.begin(), groups.end());
  for (int g : groups) {
    std::vector<size_t> which;
    for (size_t i = 0; i < images.size(); i++)
      if (groupOf(i) == g) which.push_back(i);
    // The page width that needs the fewest pixels (pages cut to powers of
    // two): a wide page of shelves can be mostly empty below them.
    std::vector<PackedRect> mine;
    int n = 0;
    int64_t best = -1;
    for (int size = pageSize; size >= 64 || size == pageSize; size /= 2) {
      std::vector<PackedRect> trial(images.size());
      const int pagesNeeded = Shelve(images, which, size, padding, padding, ownPage, &trial);
      std::vector<int> w(size_t(pagesNeeded), 1), h(size_t(pagesNeeded), 1);
      for (size_t i : which) {
        const int pad = Alone(ownPage, i) ? 0 : padding, p = trial[i].page;
        w[size_t(p)] = std::max(w[size_t(p)], trial[i].x + images[i]->width + pad);
        h[size_t(p)] = std::max(h[size_t(p)], trial[i].y + images[i]->height + pad);
      }
      int64_t area = 0;
      for (int p = 0; p < pagesNeeded; p++) area += int64_t(PowerOfTwo(w[size_t(p)])) * PowerOfTwo(h[size_t(p)]);
      if (best < 0 || area < best) {
        best = area;
        mine = std::move(trial);
        n = pagesNeeded;
      }
      if (size <= 1) break;
    }
    for (size_t i : which) (*places)[i] = {count + mine[i].page, mine[i].x, mine[i].y};
    count += n;
  }
  // Pages are cut down to what they use, in powers of two, keeping the
  // padding below and to the right of every image that shares its page (so
  // that a filtered edge does not wrap to the page's far side), but never
  // beyond the page size unless an image is larger.
  std::vector<int> usedW(size_t(count), 1), usedH(size_t(count), 1), limitW(size_t(count), pageSize),
      limitH(size_t(count), pageSize);
  for (size_t i = 0; i < images.size(); i++) {
    const PackedRect& at = (*places)[i];
    const int pad = Alone(ownPage, i) ? 0 : padding, p = at.page;
    usedW[size_t(p)] = std::max(usedW[size_t(p)], at.x + images[i]->width + pad);
    usedH[size_t(p)] = std::max(usedH[size_t(p)], at.y + images[i]->height + pad);
    limitW[size_t(p)] = std::max(limitW[size_t(p)], at.x + images[i]->width);
    limitH[size_t(p)] = std::max(limitH[size_t(p)], at.y + images[i]->height);
  }
  std::vector<Image> out;
  for (size_t p = 0; p < size_t(count); p++)
    out.push_back(Image::Blank(std::min(PowerOfTwo(usedW[p]), PowerOfTwo(limitW[p])),
                               std::min(PowerOfTwo(usedH[p]), PowerOfTwo(limitH[p]))));
  for (size_t i = 0; i < images.size(); i++) {
    const Image& im = *images[i];
    Image& page = out[size_t((*places)[i].page)];
    for (int y = 0; y < im.height; y++)
      std::memcpy(&page.rgba[(size_t((*places)[i].y + y) * page.width + (*places)[i].x) * 4],
                  &im.rgba[size_t(y) * im.width * 4], size_t(im.width) * 4);
  }
  return out;
}

}  // namespace vxbuilder
