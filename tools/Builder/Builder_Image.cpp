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

std::vector<Image> Image_Pack(const std::vector<const Image*>& images, int pageSize, int padding,
                              std::vector<PackedRect>* places, const std::vector<bool>* ownPage,
                              const std::vector<int>* group) {
  places->assign(images.size(), PackedRect{-1, 0, 0});
  std::vector<size_t> order(images.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return images[a]->height > images[b]->height; });
  struct Page {
    int w, h, shelfY, shelfH, cursorX, usedW, usedH;
  };
  std::vector<Page> pages;
  for (size_t i : order) {
    const Image& im = *images[i];
    int w = im.width + padding, h = im.height + padding;
    int chosen = -1;
    const bool alone = ownPage && i < ownPage->size() && (*ownPage)[i];
    for (size_t p = 0; p < pages.size() && chosen < 0 && !alone; p++) {
      Page& pg = pages[p];
      if (pg.cursorX + w <= pg.w && h <= pg.shelfH) {
        (*places)[i] = {int(p), pg.cursorX, pg.shelfY};
        pg.cursorX += w;
        chosen = int(p);
      } else if (pg.shelfY + pg.shelfH + h <= pg.h && w <= pg.w) {
        pg.shelfY += pg.shelfH;
        pg.shelfH = h;
        (*places)[i] = {int(p), 0, pg.shelfY};
        pg.cursorX = w;
        chosen = int(p);
      }
    }
    if (chosen < 0) {
      chosen = int(pages.size());
      pages.push_back(Page{std::max(pageSize, w), std::max(pageSize, h), 0, h, w, 1, 1});
      if (alone) pages.back().cursorX = pages.back().shelfY = pages.back().shelfH = pages.back().w + pages.back().h;  // full
      (*places)[i] = {chosen, 0, 0};
    }
    Page& pg = pages[chosen];
    pg.usedW = std::max(pg.usedW, (*places)[i].x + im.width);
    pg.usedH = std::max(pg.usedH, (*places)[i].y + im.height);
  }
  // A shelf page holding several groups becomes one page per group. Each
  // image keeps its place: at exact texel ties a scaled draw's sampling
  // depends on where the image sits, so moving an image to another group
  // must not move it on its page. A page keeps its position in the list;
  // the groups' pages follow it, lowest group first.
  auto groupOf = [&](size_t i) { return group && i < group->size() ? (*group)[i] : 0; };
  std::vector<std::vector<int>> groupsOn(pages.size());
  for (size_t i = 0; i < images.size(); i++) {
    std::vector<int>& gs = groupsOn[size_t((*places)[i].page)];
    if (std::find(gs.begin(), gs.end(), groupOf(i)) == gs.end()) gs.push_back(groupOf(i));
  }
  struct Out {
    int shelfPage, group, usedW, usedH;
  };
  std::vector<Out> outs;
  std::vector<int> firstOut(pages.size());
  for (size_t p = 0; p < pages.size(); p++) {
    std::sort(groupsOn[p].begin(), groupsOn[p].end());
    firstOut[p] = int(outs.size());
    for (int g : groupsOn[p]) outs.push_back(Out{int(p), g, 1, 1});
  }
  for (size_t i = 0; i < images.size(); i++) {
    PackedRect& at = (*places)[i];
    const std::vector<int>& gs = groupsOn[size_t(at.page)];
    const int o = firstOut[size_t(at.page)] + int(std::find(gs.begin(), gs.end(), groupOf(i)) - gs.begin());
    // The padding below and to the right stays on the page when it is cut
    // down, so that a filtered edge does not wrap to the page's far side.
    const bool alone = ownPage && i < ownPage->size() && (*ownPage)[i];
    const int pad = alone ? 0 : padding;
    outs[size_t(o)].usedW = std::max(outs[size_t(o)].usedW, at.x + images[i]->width + pad);
    outs[size_t(o)].usedH = std::max(outs[size_t(o)].usedH, at.y + images[i]->height + pad);
    at.page = o;
  }
  // Pages are cut down to what they use, in powers of two, never beyond the
  // shelf page.
  std::vector<Image> out;
  for (const Out& o : outs) {
    const Page& pg = pages[size_t(o.shelfPage)];
    int w = 1, h = 1;
    while (w < o.usedW) w *= 2;
    while (h < o.usedH) h *= 2;
    int limitW = 1, limitH = 1;
    while (limitW < std::max(pg.usedW, pg.w)) limitW *= 2;
    while (limitH < std::max(pg.usedH, pg.h)) limitH *= 2;
    out.push_back(Image::Blank(std::min(w, limitW), std::min(h, limitH)));
  }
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
