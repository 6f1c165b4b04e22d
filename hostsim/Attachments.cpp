// Attachment points: per vessel a list of points to a parent and one of points for children,
// in creation order, with their identifier and three vectors stored exactly as given.
#include <memory>
#include <utility>

#include "hostsim/Internal.h"

namespace hostsim {

// Keeps a vessel's attachment points in two lists and serves them through handles, a handle being
// the address of a point's record. The VESSEL methods share one path: find the vessel's record,
// pass the Gate that may make the call fail, then add a point or look one up in that vessel's own
// lists. The handle lookup compares addresses without reading through the handle, tries the parent
// list first and gives the position within the matching list. For a null or foreign handle it
// gives -1 and leaves toParent unwritten.
int VesselRecord::AttachmentIndex(ATTACHMENTHANDLE h, bool* toParent) const {
    if (h == nullptr) return -1;
    for (std::size_t i = 0; i < parentPoints.size(); ++i) {
        if (parentPoints[i].get() == h) {
            if (toParent != nullptr) *toParent = true;
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < childPoints.size(); ++i) {
        if (childPoints[i].get() == h) {
            if (toParent != nullptr) *toParent = false;
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

// The point behind a handle when it belongs to the vessel, or null.
AttachmentRecord* PointOf(VesselRecord& v, ATTACHMENTHANDLE h) {
    // The cast is made only after the address was found in one of the vessel's lists, so a handle
    // of another vessel gives null and is not read through.
    return v.AttachmentIndex(h) >= 0 ? static_cast<AttachmentRecord*>(h) : nullptr;
}

// Names a point for the call record by side and position. The two lists are numbered separately,
// so "parent 0" and "child 0" are different points; a handle not in either list is shown as a bare
// pointer.
std::string PointText(const VesselRecord& v, ATTACHMENTHANDLE h) {
    bool toParent = false;
    const int i = v.AttachmentIndex(h, &toParent);
    if (i < 0) return v.name + ", " + PtrText(h);
    return Fmt("%s, %s %d", v.name.c_str(), toParent ? "parent" : "child", i);
}

}  // namespace

}  // namespace hostsim

using hostsim::AttachmentRecord;
using hostsim::Fmt;
using hostsim::RecordOf;
using hostsim::VecText;
using hostsim::VesselRecord;
using hostsim::World;

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir,
                                          const VECTOR3& rot, const char* id, bool loose) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("CreateAttachment"), [&] {
            return Fmt("%s, %s, pos %s, dir %s, rot %s, %s, %s", v->name.c_str(),
                       toparent ? "toparent" : "tochild", VecText(pos).c_str(),
                       VecText(dir).c_str(), VecText(rot).c_str(), hostsim::QuoteText(id).c_str(),
                       loose ? "loose" : "fixed");
        }))
        return nullptr;
    // The record gets its own heap allocation because its address is the handle: when the list
    // grows, only the owning pointers move and handles given out earlier stay valid.
    auto point = std::make_unique<AttachmentRecord>();
    AttachmentRecord* a = point.get();
    a->toParent = toparent;
    // A null id is stored as an empty text, since a std::string must not be built from a null
    // pointer.
    a->id = id != nullptr ? id : "";
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
    a->loose = loose;
    (toparent ? v->parentPoints : v->childPoints).push_back(std::move(point));
    // The vessel's list owns the record; the caller gets a plain address and must not delete it.
    // It was taken before the move, which leaves point empty.
    return a;
}

void VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos,
                                 const VECTOR3& dir, const VECTOR3& rot) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("SetAttachmentParams"), [&] {
            return hostsim::PointText(*v, attachment) + ", pos " + VecText(pos) + ", dir " +
                   VecText(dir) + ", rot " + VecText(rot);
        }))
        return;
    // The lookup comes after the Gate, so a call with an unknown handle still counts as a call
    // before it is ignored.
    AttachmentRecord* a = hostsim::PointOf(*v, attachment);
    if (a == nullptr) return;
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
}

// An unknown handle (or a failing call) gives zero vectors rather than leaving the caller's
// vectors undefined.
void VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir,
                                 VECTOR3& rot) const {
    // Cleared before the vessel is even looked up, so that each early return below leaves zeros
    // behind.
    pos = dir = rot = VECTOR3{0, 0, 0};
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("GetAttachmentParams"), [&] {
            return hostsim::PointText(*v, attachment);
        }))
        return;
    const AttachmentRecord* a = hostsim::PointOf(*v, attachment);
    if (a == nullptr) return;
    pos = a->pos;
    dir = a->dir;
    rot = a->rot;
}

const char* VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("GetAttachmentId"), [&] {
            return hostsim::PointText(*v, attachment);
        }))
        return nullptr;
    const AttachmentRecord* a = hostsim::PointOf(*v, attachment);
    // The text belongs to the point's record, so the pointer is good only while that record exists
    // and its id is unchanged.
    return a != nullptr ? a->id.c_str() : nullptr;
}

ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return nullptr;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("GetAttachmentHandle"), [&] {
            return Fmt("%s, %s, %lu", v->name.c_str(), toparent ? "toparent" : "tochild",
                       static_cast<unsigned long>(i));
        }))
        return nullptr;
    const auto& list = toparent ? v->parentPoints : v->childPoints;
    // The index counts within one side only: after creating parent, child, parent, index 1 with
    // toparent gives the third point made. DWORD is unsigned, so a -1 passed in arrives as a huge
    // value and gives null.
    return i < list.size() ? list[i].get() : nullptr;
}

// A result of 0 can mean an empty list, an unknown vessel or a call the Gate made fail.
DWORD VESSEL::AttachmentCount(bool toparent) const {
    VesselRecord* v = RecordOf(hVessel);
    if (v == nullptr) return 0;
    if (hostsim::Host(World::Current()).Gate(HOST_CALL("AttachmentCount"), [&] {
            return v->name + (toparent ? ", toparent" : ", tochild");
        }))
        return 0;
    return static_cast<DWORD>(toparent ? v->parentPoints.size() : v->childPoints.size());
}
