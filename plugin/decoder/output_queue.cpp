/*
 * Moves surfaces round a cycle: from the pool to a caller that fills them, into the ready list,
 * out to the host as the lent surface, and back to the pool. TakeOldest and Lend work as a pair,
 * the first returning the previous frame's surface and the second recording the new one. List
 * nodes are kept as spares and used again along the way.
 */
#include "decoder/output_queue.h"

#include <cassert>
#include <utility>

#include "qdx/spare_nodes.h"

namespace {

// Whether a pooled destination can take a picture of this format and size in full.
bool Fits(amf::AMFSurface* destination, amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width,
          amf::amf_int32 height) {
  amf::AMFPlane* luma = destination->GetPlane(amf::AMF_PLANE_Y);
  // The size must be equal, not merely large enough: a 1920x1088 destination does not fit a
  // 1920x1080 picture.
  return luma && destination->GetFormat() == format && luma->GetWidth() == width &&
         luma->GetHeight() == height;
}

}  // namespace

void OutputQueue::AssertConsistent() const {
  assert(m_guard.HeldByCurrentThread());
  assert(m_readySurfaces.size() == m_readyPts.size());
  static_cast<void>(m_guard);  // read by the assertion alone
}

OutputQueue::Surface OutputQueue::TakeFittingDestination(amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width,
                                                         amf::amf_int32 height, std::list<Surface>& unfit) {
  AssertConsistent();
  while (!m_freeSurfaces.empty()) {
    if (Fits(m_freeSurfaces.front().Get(), format, width, height))
      return qdx::TakeFrontThrough(m_spareNodes, m_freeSurfaces);
    // Each pass removes the front entry, so the loop ends with a fit or an empty pool. The splice
    // only relinks the node, so no surface is released while the section is held.
    unfit.splice(unfit.end(), m_freeSurfaces, m_freeSurfaces.begin());
  }
  return Surface();
}

void OutputQueue::Queue(Surface copy, int64_t pts) {
  AssertConsistent();
  qdx::AppendThrough(m_spareNodes, m_readySurfaces, std::move(copy));
  qdx::AppendThrough(m_spareTimes, m_readyPts, pts);
  AssertConsistent();
}

void OutputQueue::GiveBack(Surface surface) {
  AssertConsistent();
  qdx::AppendThrough(m_spareNodes, m_freeSurfaces, std::move(surface));
}

bool OutputQueue::TakeOldest(Surface& surface, int64_t& pts) {
  AssertConsistent();
  if (m_readySurfaces.empty()) return false;
  // Comes after the empty check, so the host's last frame is not recycled while there is no newer
  // one to replace it.
  if (m_pLentSurface) qdx::AppendThrough(m_spareNodes, m_freeSurfaces, std::move(m_pLentSurface));
  surface = qdx::TakeFrontThrough(m_spareNodes, m_readySurfaces);
  pts = qdx::TakeFrontThrough(m_spareTimes, m_readyPts);
  AssertConsistent();
  return true;
}

void OutputQueue::Lend(Surface surface) {
  AssertConsistent();
  m_pLentSurface = std::move(surface);
}

void OutputQueue::ReturnAllToPool() {
  AssertConsistent();
  m_freeSurfaces.splice(m_freeSurfaces.end(), m_readySurfaces);
  m_spareTimes.splice(m_spareTimes.end(), m_readyPts);
  if (m_pLentSurface) qdx::AppendThrough(m_spareNodes, m_freeSurfaces, std::move(m_pLentSurface));
  AssertConsistent();
}

void OutputQueue::DropLent() {
  AssertConsistent();
  m_pLentSurface.Reset();
}

void OutputQueue::ReleaseAll() {
  m_readySurfaces.clear();
  m_readyPts.clear();
  m_freeSurfaces.clear();
  m_pLentSurface.Reset();
  m_spareNodes.clear();
  m_spareTimes.clear();
}

std::size_t OutputQueue::PooledCount() const {
  AssertConsistent();
  return m_freeSurfaces.size();
}

std::size_t OutputQueue::ReadyCount() const {
  AssertConsistent();
  return m_readySurfaces.size();
}

// Returns a reference to the member itself, so the caller has to finish with it or copy it before
// leaving the section.
const OutputQueue::Surface& OutputQueue::Lent() const {
  AssertConsistent();
  return m_pLentSurface;
}
