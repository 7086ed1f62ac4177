#pragma once
// SliceIdSource: the identities of slice targets. Every target draws one; a
// blade that carries a target's identity may cut that target (see the cut
// rule in TargetSlicer.h). Identities are positive, unique for the process
// and never reused, so objects of different scenes never share one; 0 means
// "no identity".
namespace engine {

class SliceIdSource {
 public:
  /// A new identity.
  static int Next();
};

}  // namespace engine
