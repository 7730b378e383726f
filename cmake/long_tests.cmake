# Read by ctest after the discovered tests: the kill sweep starts the
# program hundreds of times under a tracer, which some machines make far
# slower than the rest of the suite.
if(COMMAND set_tests_properties)
  set_tests_properties(KillSweep.ARegistrationAndItsFirstSaveKilledAnywhereLoseNothingAndLeaveNoFault
                       PROPERTIES TIMEOUT 1200)
endif()
