// Filtered voices in groups of up to four. The resonant filter's recursion
// waits on its last output at every frame, so one voice's filter leaves most
// of the CPU's arithmetic idle, and a few voices' filters side by side take
// about the time of one. Each voice of a group is fetched run by run into a
// stage, the filters run in step (each history rounded to float where one of
// its runs ends, as it is between the whole kernel's runs), and each voice
// then follows the same runs again to add its filtered values at its own
// place in the mixing order, so the sums come out as they would one by one.
#include "mixer/filter_groups.h"

#include "mixer/mix_kernel.h"
#include "mixer/mix_kernel_sets.h"
#include "mixer/qdriver_mixer.h"

#if TARVEX_X86_KERNELS
#include <emmintrin.h>
#endif

namespace {

// The history as the whole kernel keeps it between runs, in float. Through
// memory on purpose: GCC 12's SLP vectoriser drops the plain round trip
// from double to float and back in this loop.
double KeptAsFloat(double value) {
  volatile float kept = static_cast<float>(value);
  return kept;
}

// One stage's recursion, in the whole kernels' arithmetic.
struct FILTER_CHAIN {
  float* values;
  const uint16_t* runEnds;
  uint32_t runs;
  uint32_t run;
  double a;
  double b;
  double c;
  double y1;
  double y2;

  void Start(FILTER_STAGE& stage) {
    values = stage.values;
    runEnds = stage.runEnds;
    runs = stage.runs;
    run = 0;
    a = stage.voice.a;
    b = stage.voice.b;
    c = stage.voice.c;
    y1 = stage.voice.y1;
    y2 = stage.voice.y2;
  }

  // Where the current run ends; only asked while values are left.
  uint32_t RunEnd() const { return runEnds[run]; }

  void Filter(uint32_t j) {
    const double y = a * values[j] + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    values[j] = static_cast<float>(y);
  }

  // Whether the current run ends at j; if so, the next one is current.
  bool EndsRunAt(uint32_t j) {
    if (run < runs && runEnds[run] == j) {
      ++run;
      return true;
    }
    return false;
  }

  void PassRunEnd(uint32_t j) {
    if (EndsRunAt(j)) {
      y1 = KeptAsFloat(y1);
      y2 = KeptAsFloat(y2);
    }
  }

  void FilterRest(uint32_t j, uint32_t count) {
    while (j < count) {
      const uint32_t end = RunEnd();
      for (; j < end; ++j) Filter(j);
      PassRunEnd(end);
    }
  }
};

uint32_t CommonEnd(const FILTER_CHAIN* chains, unsigned count) {
  uint32_t end = chains[0].RunEnd();
  for (unsigned k = 1; k < count; ++k) {
    if (chains[k].RunEnd() < end) end = chains[k].RunEnd();
  }
  return end;
}

#if TARVEX_X86_KERNELS

// Two chains in the two lanes of SSE2 registers, in the same arithmetic.
struct CHAIN_PAIR {
  FILTER_CHAIN* chains;  // two of them
  __m128d a, b, c, y1, y2;

  explicit CHAIN_PAIR(FILTER_CHAIN* pair)
      : chains(pair),
        a(_mm_setr_pd(pair[0].a, pair[1].a)),
        b(_mm_setr_pd(pair[0].b, pair[1].b)),
        c(_mm_setr_pd(pair[0].c, pair[1].c)),
        y1(_mm_setr_pd(pair[0].y1, pair[1].y1)),
        y2(_mm_setr_pd(pair[0].y2, pair[1].y2)) {}

  void Filter(uint32_t j) {
    float* first = chains[0].values + j;
    float* second = chains[1].values + j;
    const __m128d x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(first), _mm_load_ss(second)));
    const __m128d y =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(a, x), _mm_mul_pd(b, y1)), _mm_mul_pd(c, y2));
    y2 = y1;
    y1 = y;
    const __m128 value = _mm_cvtpd_ps(y);
    _mm_store_ss(first, value);
    _mm_store_ss(second, _mm_shuffle_ps(value, value, 1));
  }

  // The history of the lanes whose run ends at j, kept as float.
  void PassRunEnd(uint32_t j) {
    const bool first = chains[0].EndsRunAt(j);
    const bool second = chains[1].EndsRunAt(j);
    if (!first && !second) return;
    const __m128d lanes = _mm_castsi128_pd(_mm_set_epi64x(second ? -1 : 0, first ? -1 : 0));
    auto keep = [lanes](__m128d y) {
      const __m128d kept = _mm_cvtps_pd(_mm_cvtpd_ps(y));
      return _mm_or_pd(_mm_and_pd(lanes, kept), _mm_andnot_pd(lanes, y));
    };
    y1 = keep(y1);
    y2 = keep(y2);
  }

  void Finish() {
    chains[0].y1 = _mm_cvtsd_f64(y1);
    chains[1].y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(y1, y1));
    chains[0].y2 = _mm_cvtsd_f64(y2);
    chains[1].y2 = _mm_cvtsd_f64(_mm_unpackhi_pd(y2, y2));
  }
};

// Two or four chains frame by frame as far as all of them have values;
// returns how far that is.
template <unsigned kChains>
uint32_t FilterInStep(FILTER_CHAIN* chains, uint32_t common) {
  static_assert(kChains == 2 || kChains == 4);
  CHAIN_PAIR low(chains);
  CHAIN_PAIR high(chains + kChains - 2);  // the same pair when there are two
  uint32_t j = 0;
  while (j < common) {
    const uint32_t end = CommonEnd(chains, kChains);
    for (; j < end; ++j) {
      low.Filter(j);
      if constexpr (kChains == 4) high.Filter(j);
    }
    low.PassRunEnd(end);
    if constexpr (kChains == 4) high.PassRunEnd(end);
  }
  low.Finish();
  if constexpr (kChains == 4) high.Finish();
  return j;
}

#else

template <unsigned kChains>
uint32_t FilterInStep(FILTER_CHAIN* chains, uint32_t common) {
  uint32_t j = 0;
  while (j < common) {
    const uint32_t end = CommonEnd(chains, kChains);
    for (; j < end; ++j) {
      for (unsigned k = 0; k < kChains; ++k) chains[k].Filter(j);
    }
    for (unsigned k = 0; k < kChains; ++k) chains[k].PassRunEnd(end);
  }
  return j;
}

#endif

}  // namespace

void FilterStages(FILTER_STAGE* stages, unsigned count) {
  FILTER_CHAIN chains[kFilterGroup];
  uint32_t common = stages[0].count;
  for (unsigned k = 0; k < count; ++k) {
    chains[k].Start(stages[k]);
    if (stages[k].count < common) common = stages[k].count;
  }
  const uint32_t done =
      count == 4 ? FilterInStep<kLargestGroup>(chains, common) : FilterInStep<2>(chains, common);
  for (unsigned k = 0; k < count; ++k) {
    chains[k].FilterRest(done, stages[k].count);
    stages[k].y1 = static_cast<float>(chains[k].y1);
    stages[k].y2 = static_cast<float>(chains[k].y2);
  }
}

void QDRIVER_MIXER::StageFilteredVoice(MIXER_VOICE& voice, uint32_t frames,
                                       FILTER_STAGE& stage) {
  stage.voice = voice;
  // The fetch writes no mix; the buffer only stands for the runs' places.
  RUN_PASS pass{KERNEL_FETCH, stage.values, stage.runEnds, 0, 0};
  MixRuns(voice, mixBuffer_, frames, pass);
  stage.count = pass.used;
  stage.runs = pass.runs;
  voice = stage.voice;
}

void QDRIVER_MIXER::AddStagedVoice(MIXER_VOICE& voice, uint32_t frames, FILTER_STAGE& stage) {
  RUN_PASS pass{KERNEL_ADD, stage.values, nullptr, 0, 0};
  MixRuns(voice, mixBuffer_, frames, pass);
  voice.y1 = stage.y1;
  voice.y2 = stage.y2;
}
