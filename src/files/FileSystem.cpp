/*
 * Compares a remembered file identity with a path's present state, counting a missing file as
 * changed.
 */
#include "files/FileSystem.h"

bool ChangedSince(const FileIdentity& remembered, const PathState& now) {
    switch (now.What) {
    case PathState::File:
        return now.Identity != remembered;
    case PathState::NoFile:
        return true;
    case PathState::Other:
        return false;
    }
    return false;
}
