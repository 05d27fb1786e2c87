# deployment_files(TOOL PASSWORD_FILE PROFILE_TEMPLATE RESOURCES_DIR OUTPUTS): the build of the
# bundle's RESOURCES_DIR/Deployment.plist by TOOL (veltrane-make-deployment), with the archives'
# pass phrase of PASSWORD_FILE and the items of the deployment's file, and of its full PPPC profile
# from PROFILE_TEMPLATE, which names the deployment's signing team; the files it writes go into
# OUTPUTS.
#
# The items are those of this configure's -DVELTRANE_DEPLOYMENT=FILE alone: the option leaves the
# cache once it is read, so that a configure without it makes a bundle without them, whatever an
# earlier configure of the folder was given. FILE is a dependency of the build: a change to it is
# read again by the next build.
function(deployment_files tool password_file profile_template resources_dir outputs)
  # Gives a relative path on the command line its absolute form, from where cmake runs.
  set(VELTRANE_DEPLOYMENT "" CACHE FILEPATH
    "Property list of the deployment's items that the bundle's Deployment.plist carries (see the README)")
  set(given "$CACHE{VELTRANE_DEPLOYMENT}")
  unset(VELTRANE_DEPLOYMENT CACHE)
  set(deployment_file)
  if(given)
    get_filename_component(deployment_file "${given}" ABSOLUTE)
    if(NOT EXISTS "${deployment_file}" OR IS_DIRECTORY "${deployment_file}")
      message(FATAL_ERROR "VELTRANE_DEPLOYMENT: there is no file ${deployment_file}")
    endif()
  elseif(VELTRANE_DEPLOYMENT_OF_THE_LAST_CONFIGURE)
    # As when the build runs CMake again by itself: say so, as it changes what the bundle holds.
    message(WARNING "No VELTRANE_DEPLOYMENT given: the bundle has no deployment items, although "
      "the last configure of this folder took those of ${VELTRANE_DEPLOYMENT_OF_THE_LAST_CONFIGURE}")
  endif()
  set(VELTRANE_DEPLOYMENT_OF_THE_LAST_CONFIGURE "${deployment_file}" CACHE INTERNAL
    "The deployment file of the last configure, for the warning above")
  set(deployment_plist ${resources_dir}/Deployment.plist)
  set(profile "${resources_dir}/Veltrane PPPC Profile.mobileconfig")
  add_custom_command(OUTPUT ${deployment_plist} ${profile}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${resources_dir}
    COMMAND ${tool} ${deployment_plist} ${password_file} ${profile_template} ${profile}
      ${deployment_file}
    DEPENDS ${tool} ${password_file} ${profile_template} ${deployment_file} VERBATIM)
  set(${outputs} ${deployment_plist} ${profile} PARENT_SCOPE)
endfunction()
