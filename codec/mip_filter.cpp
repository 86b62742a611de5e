// nextMipLevel and the sRGB curve.
#include "codec/mip_filter.h"

#include <algorithm>
#include <cmath>

namespace tesk {
namespace {

// Linear light of each byte: v / 12.92 up to 0.04045, ((v + 0.055) / 1.055)^2.4
// above (v the byte over 255), as floats.
constexpr float kLinear[256] = {
    0.0f, 0.000303526984f, 0.000607053967f, 0.000910580951f, 0.00121410793f, 0.00151763492f, 0.0018211619f, 0.00212468888f,
    0.00242821587f, 0.00273174285f, 0.00303526984f, 0.00334653576f, 0.00367650732f, 0.00402471702f, 0.00439144204f, 0.00477695348f,
    0.0051815167f, 0.00560539162f, 0.00604883302f, 0.00651209079f, 0.00699541019f, 0.00749903204f, 0.00802319299f, 0.00856812562f,
    0.0091340587f, 0.00972121732f, 0.010329823f, 0.010960094f, 0.0116122452f, 0.0122864884f, 0.0129830323f, 0.013702083f,
    0.0144438436f, 0.0152085144f, 0.0159962934f, 0.0168073758f, 0.0176419545f, 0.0185002201f, 0.019382361f, 0.0202885631f,
    0.0212190104f, 0.0221738848f, 0.0231533662f, 0.0241576324f, 0.0251868596f, 0.0262412219f, 0.0273208916f, 0.0284260395f,
    0.0295568344f, 0.0307134437f, 0.0318960331f, 0.0331047666f, 0.0343398068f, 0.0356013149f, 0.0368894504f, 0.0382043716f,
    0.0395462353f, 0.0409151969f, 0.0423114106f, 0.0437350293f, 0.0451862044f, 0.0466650863f, 0.0481718242f, 0.049706566f,
    0.0512694584f, 0.052860647f, 0.0544802764f, 0.05612849f, 0.0578054302f, 0.0595112382f, 0.0612460542f, 0.0630100177f,
    0.0648032667f, 0.0666259386f, 0.0684781698f, 0.0703600957f, 0.0722718507f, 0.0742135684f, 0.0761853815f, 0.0781874218f,
    0.0802198203f, 0.0822827071f, 0.0843762115f, 0.086500462f, 0.0886555863f, 0.0908417112f, 0.0930589628f, 0.0953074666f,
    0.0975873471f, 0.0998987282f, 0.102241733f, 0.104616484f, 0.107023103f, 0.109461711f, 0.111932428f, 0.114435374f,
    0.116970668f, 0.119538428f, 0.122138772f, 0.124771818f, 0.12743768f, 0.130136477f, 0.132868322f, 0.13563333f,
    0.138431615f, 0.141263291f, 0.144128471f, 0.147027266f, 0.14995979f, 0.152926152f, 0.155926464f, 0.158960835f,
    0.162029376f, 0.165132195f, 0.1682694f, 0.171441101f, 0.174647404f, 0.177888416f, 0.181164244f, 0.184474995f,
    0.187820772f, 0.191201683f, 0.19461783f, 0.19806932f, 0.201556254f, 0.205078736f, 0.20863687f, 0.212230757f,
    0.2158605f, 0.2195262f, 0.223227957f, 0.226965874f, 0.230740049f, 0.234550582f, 0.238397574f, 0.242281122f,
    0.246201327f, 0.250158285f, 0.254152094f, 0.258182853f, 0.262250658f, 0.266355605f, 0.270497791f, 0.274677312f,
    0.278894263f, 0.28314874f, 0.287440838f, 0.29177065f, 0.296138271f, 0.300543794f, 0.304987314f, 0.309468923f,
    0.313988713f, 0.318546778f, 0.323143209f, 0.327778098f, 0.332451536f, 0.337163615f, 0.341914425f, 0.346704056f,
    0.3515326f, 0.356400144f, 0.36130678f, 0.366252596f, 0.37123768f, 0.376262123f, 0.381326011f, 0.386429434f,
    0.391572478f, 0.396755231f, 0.40197778f, 0.407240212f, 0.412542613f, 0.417885071f, 0.42326767f, 0.428690497f,
    0.434153636f, 0.439657174f, 0.445201195f, 0.450785783f, 0.456411023f, 0.462077f, 0.467783796f, 0.473531496f,
    0.479320183f, 0.48514994f, 0.49102085f, 0.496932995f, 0.502886458f, 0.508881321f, 0.514917665f, 0.520995573f,
    0.527115126f, 0.533276404f, 0.539479489f, 0.545724461f, 0.552011402f, 0.55834039f, 0.564711506f, 0.571124829f,
    0.57758044f, 0.584078418f, 0.590618841f, 0.597201788f, 0.603827339f, 0.610495571f, 0.617206562f, 0.623960392f,
    0.630757136f, 0.637596874f, 0.644479682f, 0.651405637f, 0.658374817f, 0.665387298f, 0.672443157f, 0.67954247f,
    0.686685312f, 0.693871761f, 0.701101892f, 0.70837578f, 0.715693501f, 0.723055129f, 0.73046074f, 0.737910409f,
    0.74540421f, 0.752942217f, 0.760524505f, 0.768151147f, 0.775822218f, 0.783537792f, 0.79129794f, 0.799102738f,
    0.806952258f, 0.814846572f, 0.822785754f, 0.830769877f, 0.838799012f, 0.846873232f, 0.854992608f, 0.863157213f,
    0.871367119f, 0.879622397f, 0.887923118f, 0.896269353f, 0.904661174f, 0.913098652f, 0.921581856f, 0.930110858f,
    0.938685728f, 0.947306537f, 0.955973353f, 0.964686248f, 0.97344529f, 0.98225055f, 0.991102097f, 1.0f,
};

// The linear value of each half step between bytes k and k + 1: a linear
// value at or above entry k rounds to byte k + 1 or higher.
constexpr float kHalfSteps[255] = {
    0.000151763492f, 0.000455290475f, 0.000758817459f, 0.00106234444f, 0.00136587143f, 0.00166939841f, 0.00197292539f, 0.00227645238f,
    0.00257997936f, 0.00288350634f, 0.0031883009f, 0.00350925935f, 0.00384831493f, 0.00420574803f, 0.00458183274f, 0.00497683725f,
    0.00539102416f, 0.00582465078f, 0.00627796943f, 0.00675122763f, 0.00724466842f, 0.0077585305f, 0.00829304845f, 0.00884845295f,
    0.00942497089f, 0.0100228256f, 0.0106422369f, 0.0112834213f, 0.0119465921f, 0.0126319598f, 0.0133397316f, 0.014070112f,
    0.0148233028f, 0.0155995031f, 0.0163989095f, 0.0172217161f, 0.0180681146f, 0.0189382945f, 0.0198324428f, 0.0207507446f,
    0.0216933829f, 0.0226605384f, 0.0236523902f, 0.024669115f, 0.0257108881f, 0.0267778826f, 0.0278702702f, 0.0289882206f,
    0.0301319019f, 0.0313014806f, 0.0324971216f, 0.0337189882f, 0.0349672424f, 0.0362420443f, 0.037543553f, 0.0388719259f,
    0.0402273192f, 0.0416098877f, 0.0430197848f, 0.0444571628f, 0.0459221727f, 0.047414964f, 0.0489356854f, 0.0504844842f,
    0.0520615066f, 0.0536668976f, 0.0553008013f, 0.0569633604f, 0.0586547169f, 0.0603750115f, 0.0621243839f, 0.0639029729f,
    0.0657109163f, 0.0675483509f, 0.0694154125f, 0.0713122362f, 0.0732389559f, 0.0751957047f, 0.077182615f, 0.0791998181f,
    0.0812474446f, 0.0833256241f, 0.0854344855f, 0.087574157f, 0.0897447658f, 0.0919464383f, 0.0941793004f, 0.096443477f,
    0.0987390924f, 0.10106627f, 0.103425133f, 0.105815802f, 0.108238401f, 0.110693048f, 0.113179865f, 0.11569897f,
    0.118250482f, 0.12083452f, 0.1234512f, 0.12610064f, 0.128782955f, 0.131498261f, 0.134246673f, 0.137028306f,
    0.139843272f, 0.142691686f, 0.14557366f, 0.148489305f, 0.151438734f, 0.154422057f, 0.157439385f, 0.160490827f,
    0.163576493f, 0.166696492f, 0.169850932f, 0.17303992f, 0.176263564f, 0.179521971f, 0.182815248f, 0.186143498f,
    0.189506829f, 0.192905345f, 0.196339151f, 0.19980835f, 0.203313045f, 0.20685334f, 0.210429338f, 0.21404114f,
    0.217688849f, 0.221372565f, 0.225092389f, 0.228848422f, 0.232640764f, 0.236469515f, 0.240334772f, 0.244236636f,
    0.248175205f, 0.252150577f, 0.256162849f, 0.260212118f, 0.264298482f, 0.268422037f, 0.272582879f, 0.276781103f,
    0.281016805f, 0.285290081f, 0.289601024f, 0.293949728f, 0.298336289f, 0.302760799f, 0.307223352f, 0.31172404f,
    0.316262956f, 0.320840192f, 0.325455841f, 0.330109993f, 0.33480274f, 0.339534173f, 0.344304382f, 0.349113458f,
    0.353961491f, 0.35884857f, 0.363774785f, 0.368740224f, 0.373744977f, 0.378789131f, 0.383872775f, 0.388995998f,
    0.394158885f, 0.399361525f, 0.404604005f, 0.409886411f, 0.41520883f, 0.420571347f, 0.42597405f, 0.431417022f,
    0.43690035f, 0.442424119f, 0.447988412f, 0.453593316f, 0.459238914f, 0.46492529f, 0.470652528f, 0.476420711f,
    0.482229923f, 0.488080246f, 0.493971763f, 0.499904557f, 0.505878709f, 0.511894303f, 0.517951419f, 0.524050139f,
    0.530190544f, 0.536372716f, 0.542596734f, 0.54886268f, 0.555170635f, 0.561520677f, 0.567912887f, 0.574347344f,
    0.580824128f, 0.587343319f, 0.593904994f, 0.600509233f, 0.607156115f, 0.613845717f, 0.620578117f, 0.627353395f,
    0.634171626f, 0.641032889f, 0.647937261f, 0.654884819f, 0.66187564f, 0.668909801f, 0.675987377f, 0.683108445f,
    0.690273081f, 0.697481362f, 0.704733362f, 0.712029156f, 0.719368822f, 0.726752432f, 0.734180063f, 0.741651788f,
    0.749167683f, 0.756727821f, 0.764332277f, 0.771981125f, 0.779674438f, 0.787412289f, 0.795194753f, 0.803021903f,
    0.810893811f, 0.81881055f, 0.826772194f, 0.834778813f, 0.842830482f, 0.850927271f, 0.859069253f, 0.867256499f,
    0.875489082f, 0.883767073f, 0.892090542f, 0.900459561f, 0.908874202f, 0.917334534f, 0.925840628f, 0.934392556f,
    0.942990386f, 0.95163419f, 0.960324036f, 0.969059996f, 0.977842139f, 0.986670534f, 0.99554525f,
};

// Weights of the twelve source pixels around a halved pixel, at distances
// -5.5 to 5.5 source pixels from its centre: sinc(d / 2) times the window
// over three lobes, summing to 1. Kaiser: alpha 4.
constexpr float kLanczos[12] = {
    0.0036891354301046677f, 0.015056142680948828f, -0.033998631514275908f, -0.06663731776798075f,
    0.13550528412853946f,   0.44638538704266367f,  0.44638538704266367f,   0.13550528412853946f,
    -0.06663731776798075f,  -0.033998631514275908f, 0.015056142680948828f, 0.0036891354301046677f};
// The Kaiser-windowed counterpart of kLanczos, with the same tap order and symmetric about its
// middle pair. Only the two sinc filters reach the table choice: MipFilter::Kaiser takes this
// table and Lanczos takes the other.
constexpr float kKaiser[12] = {
    0.0063068083792445877f, 0.016232356486319939f, -0.033918760833768824f, -0.065689178457568262f,
    0.13399172584292626f,   0.44307704858284636f,  0.44307704858284636f,   0.13399172584292626f,
    -0.065689178457568262f, -0.033918760833768824f, 0.016232356486319939f, 0.0063068083792445877f};

// Rounds a filtered float to the nearest byte, with halves going up: 127.5 becomes 128.0 and is
// cut to 128. The sinc taps have negative lobes, so results can fall below 0 or rise above 255
// near sharp edges, and both ends are clamped here rather than left to the cast.
uint8_t toByte(float value) {
  // Written as !(value > 0) so that a NaN, which fails every comparison, also lands on 0 and never
  // reaches the cast.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(static_cast<int>(value + 0.5f));
}

// The box average of today's levels, in bytes.
template <int channels>
std::vector<uint8_t> halveBox(const std::vector<uint8_t>& plane, int32_t w, int32_t h) {
  // Each side halves by integer division, so an odd side drops its last pixel or row: a side of 5
  // becomes 2, and source column 4 is never read. A side of 1 stays 1.
  const int32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
  std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * channels);
  // Bytes in one source row, which is the distance between the two rows of a 2 x 2 block.
  const size_t stride = static_cast<size_t>(w) * channels;
  uint8_t* dst = out.data();
  for (int32_t y = 0; y < nh; ++y) {
    // The case depends only on w and h. If both sides are halved, 2 x 2 blocks are averaged. If
    // only the width is halved, the plane is one row high and pairs along that row are averaged.
    // Otherwise pairs down the single column are averaged.
    if (w > 1 && h > 1) {
      // Output row y covers source rows 2y and 2y + 1.
      const uint8_t* top = plane.data() + 2 * y * stride;
      const uint8_t* bottom = top + stride;
      for (int32_t x = 0; x < nw; ++x, top += 2 * channels, bottom += 2 * channels)
        for (int c = 0; c < channels; ++c)
          *dst++ = static_cast<uint8_t>((top[c] + top[c + channels] + bottom[c] + bottom[c + channels]) / 4);
    } else if (w > 1) {
      // With a height of 1 there is one source row, so y is 0 and the pairs start at the plane's
      // first byte.
      const uint8_t* row = plane.data();
      for (int32_t x = 0; x < nw; ++x, row += 2 * channels)
        for (int c = 0; c < channels; ++c) *dst++ = static_cast<uint8_t>((row[c] + row[c + channels]) / 2);
    } else {
      // With a width of 1, stride equals channels, so top[c + stride] is the same channel one row
      // down.
      const uint8_t* top = plane.data() + 2 * y * stride;
      for (int c = 0; c < channels; ++c) *dst++ = static_cast<uint8_t>((top[c] + top[c + stride]) / 2);
    }
  }
  return out;
}

// One halving pass along one axis of a float plane: `lines` lines of `length`
// pixels, along the rows (a line is a row) or down the columns of a plane
// `otherLength` pixels wide, into lines of length / 2 (kept when the length
// is 1).
void halveAxis(const std::vector<float>& in, std::vector<float>& out, int32_t length, int64_t lines, int channels,
               bool alongRows, int32_t otherLength, const float* weights) {
  // Output length of each line. A line of one sample keeps length 1 and is passed through
  // unfiltered.
  const int32_t half = length > 1 ? length / 2 : 1;
  // Rows: a line is one row of `length` pixels; columns: a line is one column.
  const int64_t inPixel = channels;
  // The output has the same layout as the input, with `half` in place of `length` along the
  // filtered axis. In the column pass, `line` is the x position in a row otherLength wide in both
  // planes.
  for (int64_t line = 0; line < lines; ++line)
    for (int32_t i = 0; i < half; ++i)
      for (int c = 0; c < channels; ++c) {
        float sum = 0.0f;
        // A line of one sample has no neighbour to filter with, so its value is copied.
        if (length == 1) {
          sum = in[static_cast<size_t>(line * inPixel + c)];  // the one sample of the line
        } else {
          // The twelve taps read source samples 2i - 5 to 2i + 6. They are centred between 2i and
          // 2i + 1, the pair that output i replaces, so weights[t] is the weight at distance t -
          // 5.5.
          for (int t = 0; t < 12; ++t) {
            // Wraps the tap into 0 .. length - 1 so the filter reads across the edge as if the
            // texture tiled. C++ % keeps the sign of its left side, hence the one fix-up below:
            // with length 8 and i = 0, tap 0 gives -5 % 8 = -5, then 3. A line shorter than the
            // reach, such as length 2, reads a sample several times.
            int64_t j = (2 * static_cast<int64_t>(i) - 5 + t) % length;
            if (j < 0) j += length;
            // Along rows, this is sample j of row `line`; down columns, it is row j of column
            // `line` in a plane otherLength pixels wide.
            const int64_t index = alongRows ? (line * length + j) * inPixel + c : (j * otherLength + line) * inPixel + c;
            sum += weights[t] * in[static_cast<size_t>(index)];
          }
        }
        const int64_t target = alongRows ? (line * half + i) * inPixel + c : (static_cast<int64_t>(i) * otherLength + line) * inPixel + c;
        out[static_cast<size_t>(target)] = sum;
      }
}

}  // namespace

// A table lookup, so the curve costs nothing per pixel and gives the same float on every build.
float srgbToLinear(uint8_t value) { return kLinear[value]; }

uint8_t linearToSrgb(float value) {
  // upper_bound finds the first half step strictly above value, so its index counts the half steps
  // at or below value, and that count is the nearest byte. A value exactly on kHalfSteps[0] gives
  // index 1, which is byte 1 as the table's rule requires. Zero and negatives give 0, and anything
  // above the last half step gives 255, so no clamp is needed.
  return static_cast<uint8_t>(std::upper_bound(kHalfSteps, kHalfSteps + 255, value) - kHalfSteps);
}

std::vector<uint8_t> nextMipLevel(const std::vector<uint8_t>& plane, int32_t w, int32_t h, int channels,
                                  MipFilter filter, bool linear, int colourChannels) {
  const int32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
  const size_t count = static_cast<size_t>(w) * h;
  // The gamma-space box goes straight to integer averaging of the bytes. Every other combination
  // converts to float planes below.
  if (filter == MipFilter::Box && !linear) {
    // Any channel count outside 1 to 3 takes the four-channel form.
    switch (channels) {
      case 1: return halveBox<1>(plane, w, h);
      case 2: return halveBox<2>(plane, w, h);
      case 3: return halveBox<3>(plane, w, h);
      default: return halveBox<4>(plane, w, h);
    }
  }
  // Without `linear`, no channel counts as colour, so every channel is filtered on its 0 .. 255
  // values and rounded with toByte.
  const auto isColour = [&](int c) { return linear && c < colourChannels; };
  std::vector<float> source(count * channels);
  for (size_t p = 0; p < count; ++p)
    for (int c = 0; c < channels; ++c) {
      const uint8_t v = plane[p * channels + c];
      // Colour channels become linear light from 0 to 1, while the other channels stay in byte
      // units from 0 to 255. The two kinds therefore leave through different conversions at the
      // end.
      source[p * channels + c] = isColour(c) ? kLinear[v] : static_cast<float>(v);
    }
  std::vector<float> result(static_cast<size_t>(nw) * nh * channels);
  if (filter == MipFilter::Box) {
    // The box in linear light: the mean of the pixels each new one covers.
    const int32_t sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
    // Example: a plane 1 wide and 8 high gives sx 1 and sy 2, so each output is the mean of two
    // vertical neighbours with share 0.5.
    const float share = 1.0f / static_cast<float>(sx * sy);
    for (int32_t y = 0; y < nh; ++y)
      for (int32_t x = 0; x < nw; ++x)
        for (int c = 0; c < channels; ++c) {
          float sum = 0.0f;
          for (int32_t dy = 0; dy < sy; ++dy)
            for (int32_t dx = 0; dx < sx; ++dx)
              sum += source[(static_cast<size_t>(y * sy + dy) * w + (x * sx + dx)) * channels + c];
          // Unlike halveBox, this mean is rounded on output rather than cut toward zero. The last
          // row or column of an odd side is still skipped.
          result[(static_cast<size_t>(y) * nw + x) * channels + c] = sum * share;
        }
  } else {
    const float* weights = filter == MipFilter::Kaiser ? kKaiser : kLanczos;
    // Along the rows first (w to nw), then down the columns (h to nh).
    std::vector<float> rows(static_cast<size_t>(nw) * h * channels);
    // First pass: h lines of w samples become h lines of nw samples. otherLength is unused along
    // rows. The intermediate plane is nw x h, which the column pass reads as nw lines of h
    // samples.
    halveAxis(source, rows, w, h, channels, true, 0, weights);
    // Second pass: nw columns of h samples, in a plane nw wide, become nh samples each, giving nw
    // x nh.
    halveAxis(rows, result, h, nw, channels, false, nw, weights);
  }
  std::vector<uint8_t> out(result.size());
  for (size_t p = 0; p < static_cast<size_t>(nw) * nh; ++p)
    for (int c = 0; c < channels; ++c) {
      const float v = result[p * channels + c];
      // Colour channels go through the inverse curve and the rest through toByte. Both clamp the
      // overshoot that the negative lobes can produce.
      out[p * channels + c] = isColour(c) ? linearToSrgb(v) : toByte(v);
    }
  return out;
}

}  // namespace tesk
