/*
** Lua binding: sample
** Generated automatically by tolua++-1.0.93 on Sun Dec 13 20:15:39 2026.
*/

#ifndef __cplusplus
#include "stdlib.h"
#endif
#include "string.h"

#include "tolua++.h"

/* Exported function */
TOLUA_API int  tolua_sample_open (lua_State* tolua_S);

#include "tests/script/tolua_sample.h"

/* function to register type */
static void tolua_reg_types (lua_State* tolua_S)
{
 // Type names must be known before tolua_cclass can bind a class to them and before
 // tolua_pushusertype can tag a pointer with them, so this step runs early in the open function.
 tolua_usertype(tolua_S,"USERICONINF");
}

/* get function: id of class  USERICONINF */
#ifndef TOLUA_DISABLE_tolua_get_USERICONINF_id
static int tolua_get_USERICONINF_id(lua_State* tolua_S)
{
  // The object sits at stack index 1. The last argument 0 is the default, so an absent argument
  // gives a null pointer, which the next check turns into a Lua error when TOLUA_RELEASE is not
  // defined.
  USERICONINF* self = (USERICONINF*)  tolua_tousertype(tolua_S,1,0);
#ifndef TOLUA_RELEASE
  // tolua_error raises a Lua error and does not return, so the read below is not reached with a
  // null self in this build.
  if (!self) tolua_error(tolua_S,"invalid 'self' in accessing variable 'id'",NULL);
#endif
  tolua_pushnumber(tolua_S,(lua_Number)self->id);
 // The returned count tells Lua how many values on top of the stack are results: one here, none
 // for the setters.
 return 1;
}
#endif //#ifndef TOLUA_DISABLE

/* set function: id of class  USERICONINF */
#ifndef TOLUA_DISABLE_tolua_set_USERICONINF_id
static int tolua_set_USERICONINF_id(lua_State* tolua_S)
{
  USERICONINF* self = (USERICONINF*)  tolua_tousertype(tolua_S,1,0);
#ifndef TOLUA_RELEASE
  tolua_Error tolua_err;
  if (!self) tolua_error(tolua_S,"invalid 'self' in accessing variable 'id'",NULL);
  // For a setter the new value is at index 2, after the object. The 0 means no default is
  // accepted, and the "#v" prefix makes tolua_error add the expected and actual types from
  // tolua_err.
  if (!tolua_isnumber(tolua_S,2,0,&tolua_err))
   tolua_error(tolua_S,"#vinvalid type in variable assignment.",&tolua_err);
#endif
  // Lua numbers are floating point by default, and the cast drops the fraction: assigning 3.7
  // stores 3.
  self->id = ((int)  tolua_tonumber(tolua_S,2,0))
;
 return 0;
}
#endif //#ifndef TOLUA_DISABLE

/* get function: x of class  USERICONINF */
#ifndef TOLUA_DISABLE_tolua_get_USERICONINF_x
static int tolua_get_USERICONINF_x(lua_State* tolua_S)
{
  USERICONINF* self = (USERICONINF*)  tolua_tousertype(tolua_S,1,0);
#ifndef TOLUA_RELEASE
  if (!self) tolua_error(tolua_S,"invalid 'self' in accessing variable 'x'",NULL);
#endif
  tolua_pushnumber(tolua_S,(lua_Number)self->x);
 return 1;
}
#endif //#ifndef TOLUA_DISABLE

/* set function: x of class  USERICONINF */
#ifndef TOLUA_DISABLE_tolua_set_USERICONINF_x
static int tolua_set_USERICONINF_x(lua_State* tolua_S)
{
  USERICONINF* self = (USERICONINF*)  tolua_tousertype(tolua_S,1,0);
#ifndef TOLUA_RELEASE
  tolua_Error tolua_err;
  if (!self) tolua_error(tolua_S,"invalid 'self' in accessing variable 'x'",NULL);
  if (!tolua_isnumber(tolua_S,2,0,&tolua_err))
   tolua_error(tolua_S,"#vinvalid type in variable assignment.",&tolua_err);
#endif
  // The value is narrowed to float, so a script that assigns 0.1 reads back the nearest float,
  // which is not exactly the double it wrote.
  self->x = ((float)  tolua_tonumber(tolua_S,2,0))
;
 return 0;
}
#endif //#ifndef TOLUA_DISABLE

/* function: SampleTwice */
#ifndef TOLUA_DISABLE_tolua_sample_SampleTwice00
static int tolua_sample_SampleTwice00(lua_State* tolua_S)
{
#ifndef TOLUA_RELEASE
 tolua_Error tolua_err;
 // The call must have a number at index 1 and nothing at index 2. An extra argument is refused
 // just like a wrong type, and both end at tolua_lerror.
 if (
     !tolua_isnumber(tolua_S,1,0,&tolua_err) ||
     !tolua_isnoobj(tolua_S,2,&tolua_err)
 )
  goto tolua_lerror;
 else
#endif
 {
  // The block keeps value in a scope of its own. C++ does not allow the goto above to jump into
  // the scope of an initialised variable, so moving this declaration out would break the build.
  int value = ((int)  tolua_tonumber(tolua_S,1,0));
  {
   int tolua_ret = (int)  SampleTwice(value);
   tolua_pushnumber(tolua_S,(lua_Number)tolua_ret);
  }
 }
 // Success leaves here, so the label below is reached only through the goto.
 return 1;
#ifndef TOLUA_RELEASE
 tolua_lerror:
 tolua_error(tolua_S,"#ferror in function 'SampleTwice'.",&tolua_err);
 return 0;
#endif
}
#endif //#ifndef TOLUA_DISABLE

/* function: SampleIsOn */
#ifndef TOLUA_DISABLE_tolua_sample_SampleIsOn00
static int tolua_sample_SampleIsOn00(lua_State* tolua_S)
{
#ifndef TOLUA_RELEASE
 tolua_Error tolua_err;
 if (
     !tolua_isboolean(tolua_S,1,0,&tolua_err) ||
     !tolua_isnoobj(tolua_S,2,&tolua_err)
 )
  goto tolua_lerror;
 else
#endif
 {
  // The conversion follows Lua's truth rule, under which only nil and false count as false.
  bool flag = ((bool)  tolua_toboolean(tolua_S,1,0));
  {
   bool tolua_ret = (bool)  SampleIsOn(flag);
   tolua_pushboolean(tolua_S,(bool)tolua_ret);
  }
 }
 return 1;
#ifndef TOLUA_RELEASE
 tolua_lerror:
 tolua_error(tolua_S,"#ferror in function 'SampleIsOn'.",&tolua_err);
 return 0;
#endif
}
#endif //#ifndef TOLUA_DISABLE

/* function: SampleName */
#ifndef TOLUA_DISABLE_tolua_sample_SampleName00
static int tolua_sample_SampleName00(lua_State* tolua_S)
{
#ifndef TOLUA_RELEASE
 tolua_Error tolua_err;
 // The 1 marks the argument as optional, so SampleName() with no argument passes the check.
 if (
     !tolua_isstring(tolua_S,1,1,&tolua_err) ||
     !tolua_isnoobj(tolua_S,2,&tolua_err)
 )
  goto tolua_lerror;
 else
#endif
 {
  // When the call has no argument, the name becomes "none"; this default has to go together with
  // the optional flag in the check above.
  const char* name = ((const char*)  tolua_tostring(tolua_S,1,"none"));
  {
   const char* tolua_ret = (const char*)  SampleName(name);
   // Lua makes its own copy of the text, so the returned pointer has to stay valid only until this
   // call is done.
   tolua_pushstring(tolua_S,(const char*)tolua_ret);
  }
 }
 return 1;
#ifndef TOLUA_RELEASE
 tolua_lerror:
 tolua_error(tolua_S,"#ferror in function 'SampleName'.",&tolua_err);
 return 0;
#endif
}
#endif //#ifndef TOLUA_DISABLE

/* function: SampleIcon */
#ifndef TOLUA_DISABLE_tolua_sample_SampleIcon00
static int tolua_sample_SampleIcon00(lua_State* tolua_S)
{
#ifndef TOLUA_RELEASE
 tolua_Error tolua_err;
 if (
     !tolua_isnoobj(tolua_S,1,&tolua_err)
 )
  goto tolua_lerror;
 else
#endif
 {
  {
   USERICONINF* tolua_ret = (USERICONINF*)  SampleIcon();
    // Only the pointer is wrapped and no ownership passes to Lua, so the object has to outlive its
    // use by scripts. The type name must match the registered one, or the id and x accessors are
    // not found.
    tolua_pushusertype(tolua_S,(void*)tolua_ret,"USERICONINF");
  }
 }
 return 1;
#ifndef TOLUA_RELEASE
 tolua_lerror:
 tolua_error(tolua_S,"#ferror in function 'SampleIcon'.",&tolua_err);
 return 0;
#endif
}
#endif //#ifndef TOLUA_DISABLE

/* get function: sample_counter */
#ifndef TOLUA_DISABLE_tolua_get_sample_counter
static int tolua_get_sample_counter(lua_State* tolua_S)
{
  tolua_pushnumber(tolua_S,(lua_Number)sample_counter);
 return 1;
}
#endif //#ifndef TOLUA_DISABLE

/* set function: sample_counter */
#ifndef TOLUA_DISABLE_tolua_set_sample_counter
static int tolua_set_sample_counter(lua_State* tolua_S)
{
#ifndef TOLUA_RELEASE
  tolua_Error tolua_err;
  // The value is at index 2 even though there is no object: tolua++ passes the table as the first
  // argument to a variable's setter.
  if (!tolua_isnumber(tolua_S,2,0,&tolua_err))
   tolua_error(tolua_S,"#vinvalid type in variable assignment.",&tolua_err);
#endif
  sample_counter = ((int)  tolua_tonumber(tolua_S,2,0))
;
 return 0;
}
#endif //#ifndef TOLUA_DISABLE

/* Open function */
TOLUA_API int tolua_sample_open (lua_State* tolua_S)
{
 // Sets up the tables tolua++ keeps in the Lua state; the registrations below depend on them, so
 // it comes first.
 tolua_open(tolua_S);
 tolua_reg_types(tolua_S);
 // A null name stands for the global table, and the 1 says that it holds variables, which gives it
 // the hooks that sample_counter needs for its getter and setter.
 tolua_module(tolua_S,NULL,1);
 tolua_beginmodule(tolua_S,NULL);
  // The value is copied into the table now, unlike sample_counter, which is read anew at each
  // access.
  tolua_constant(tolua_S,"SAMPLE_MAX",SAMPLE_MAX);
  // The empty base name means no parent class, and the null collector means Lua runs no destructor
  // for these objects.
  tolua_cclass(tolua_S,"USERICONINF","USERICONINF","",NULL);
  tolua_beginmodule(tolua_S,"USERICONINF");
   tolua_variable(tolua_S,"id",tolua_get_USERICONINF_id,tolua_set_USERICONINF_id);
   tolua_variable(tolua_S,"x",tolua_get_USERICONINF_x,tolua_set_USERICONINF_x);
  // Closes the class table, so the functions that follow land in the global table again. Each
  // tolua_beginmodule needs its matching end to keep the stack balanced.
  tolua_endmodule(tolua_S);
  tolua_function(tolua_S,"SampleTwice",tolua_sample_SampleTwice00);
  tolua_function(tolua_S,"SampleIsOn",tolua_sample_SampleIsOn00);
  tolua_function(tolua_S,"SampleName",tolua_sample_SampleName00);
  tolua_function(tolua_S,"SampleIcon",tolua_sample_SampleIcon00);
  tolua_variable(tolua_S,"sample_counter",tolua_get_sample_counter,tolua_set_sample_counter);
 tolua_endmodule(tolua_S);
 return 1;
}


#if defined(LUA_VERSION_NUM) && LUA_VERSION_NUM >= 501
 // From Lua 5.1 on, require looks for a function named luaopen_ plus the module name, so this
 // wrapper makes require "sample" work.
 TOLUA_API int luaopen_sample (lua_State* tolua_S) {
 return tolua_sample_open(tolua_S);
};
#endif

